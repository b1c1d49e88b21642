// What the queue family's commands on one object share (the sender check, the held and locked object), and the
// registration of its kinds and messages.
#include "script_universe/queue_commands.h"

#include "app/network_messages.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/queue_command_readers.h"

bool QueueCommand::senderMay(const empire& sender) const { return bool(CommandTarget(object, &sender)); }

bool QueueCommand::apply() const
{
    const HeldObject target(object);
    if (!target.get())
        return false;
    HeldStateLock hold(target.get());
    return change(*target.get());
}

namespace {

NetworkMessageRow commandRow(uint8_t id, const char* name, uint8_t channel, bool (*read)(BitStream&, empire*),
                             int subCode = wholeMessage)
{
    return {id,      MessageSide::host,           name, "script_universe", MessageReliability::reliableOrdered,
            channel, MessagePriority::medium, MessageSender::empirePlayer, read, subCode};
}

} // namespace

void registerQueueCommands()
{
    for (const CommandKind* kind :
         {&UseGovernorCommand::kind_, &MoveQueueItemCommand::kind_, &RemoveQueueItemCommand::kind_,
          &GovernorTypeCommand::kind_, &QueueFlagCommand::repeatKind, &RallyPointCommand::kind_,
          &QueueFlagCommand::pauseKind, &BuildStructuresCommand::kind_, &StructureCommand::rebuildKind,
          &StructureCommand::removeKind, &BuildShipsCommand::kind_, &ColonizeMarkCommand::kind_})
        registerCommandKind(*kind);
    // 117 is read whole (its sub-code follows the UID); its sub-code 5 is universe's record, registered there.
    registerNetworkMessage(commandRow(117, "ID_CONSTRUCTION", 0, readConstruction));
    // 118 as most of its kinds go; each kind says how it goes itself (the governor switch, the rally point).
    registerNetworkMessage(commandRow(118, "ID_QUEUE_SETTING", 2, readQueueSetting));
    registerNetworkMessage(commandRow(136, "ID_EMPIRE_COMMAND", 0, readPlanetToggle, planetToggleColonize));
}
