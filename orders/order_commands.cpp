// The orders library's command kinds and its rows of the message table.
#include "orders/internal/order_commands.h"
#include "orders/orders_library.h"

#include "app/network_messages.h"
#include "orders/internal/fleet_commands.h"
#include "orders/form_new_fleet.h"
#include "orders/internal/order_queue_command.h"

namespace {

// A client's message to the host: a command of a player who plays an empire, reliable and ordered on channel 0.
NetworkMessageRow commandRow(uint8_t id, const char* name, bool (*read)(BitStream&, empire*),
                             int subCode = wholeMessage)
{
    return {id,   MessageSide::host, name, "orders", MessageReliability::reliableOrdered, 0, MessagePriority::medium,
            MessageSender::empirePlayer, read, subCode};
}

} // namespace

void registerOrderCommands()
{
    registerCommandKind(OrderQueueCommand::kind_);
    registerCommandKind(FormFleetCommand::kind_);
    for (const CommandKind* kind : FleetChangeCommand::kinds())
        registerCommandKind(*kind);

    registerNetworkMessage(commandRow(116, "ID_ORDER_QUEUE", readOrderQueueCommand));
    registerNetworkMessage(commandRow(136, "ID_EMPIRE_COMMAND", readFormFleetCommand, FormFleetCommand::subCode));
    registerNetworkMessage(commandRow(146, "ID_FLEET_SYNC", readFleetChange));
    // The host's word on the player's own fleets.
    registerNetworkMessage({146, MessageSide::client, "ID_FLEET_SYNC", "orders", MessageReliability::reliableOrdered,
                            0, MessagePriority::medium, MessageSender::host, readFleetReport});
}
