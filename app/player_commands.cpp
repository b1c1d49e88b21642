// Submitting a player's command and the host's receipt of a client's one.
#include "app/player_commands.h"

#include <string>
#include <stdexcept>
#include <string_view>

#include "foundation/bit_stream.h"

namespace {

CommandTransport singlePlayer;

// Only addresses are stored, so a registered kind must live as long as the table.
std::vector<const CommandKind*>& kinds()
{
    static std::vector<const CommandKind*> registered;
    return registered;
}

} // namespace

UpwardLink<CommandTransport> commandTransport("command transport", "net", singlePlayer);

bool submit(const PlayerCommand& command)
{
    if (!commandTransport->isClient())
        return command.apply();
    const CommandKind& kind = command.kind();
    BitStream& out = scratchBitStream();
    // The scratch stream may still hold an earlier message, so it is emptied before the id goes
    // in. The id must come first, as dispatchNetworkMessage reads it to pick the row.
    out.Reset();
    out.WriteBits(kind.message, 8);
    command.write(out);
    commandTransport->sendToHost(out, kind);
    command.predict();
    return true;
}

bool receiveCommand(const PlayerCommand& command, const empire* sender)
{
    // The order matters: the null test guards the dereference, and apply runs only once senderMay
    // has agreed.
    return sender && command.senderMay(*sender) && command.apply();
}

void registerCommandKind(const CommandKind& kind)
{
    for (const CommandKind* other : kinds()) {
        // Sameness is judged by address: a second object with the same name throws, even from the
        // same owner.
        if (other == &kind)
            return; // the library registered again (tests do)
        if (std::string_view(other->name) == kind.name)
            throw std::logic_error(std::string("The command kind ") + kind.name + " is registered by " + other->owner +
                                   " and again by " + kind.owner);
    }
    kinds().push_back(&kind);
}

const std::vector<const CommandKind*>& commandKinds() { return kinds(); }
