// An empire's colonisation mark on a planet (message 136 sub-code 1), and the host's reader of a client's mark.
#include "empire/empire.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/queue_command_readers.h"
#include "script_universe/queue_commands.h"
#include "universe/object_flags.h"

const CommandKind ColonizeMarkCommand::kind_{"colonise mark", "script_universe", 136,
                                             MessageReliability::reliableOrdered, 0};

void ColonizeMarkCommand::write(BitStream& out) const
{
    out.WriteBits(uint8_t(planetToggleColonize), 8);
    out.Write(planet);
    if (on)
        out.Write1();
    else
        out.Write0();
}

// Each of the two is one change under the empire's colonisation lock.
bool ColonizeMarkCommand::apply() const
{
    const HeldObject target(planet);
    if (!target.get() || target.get()->getKind() != kindPlanet)
        return false;
    if (on)
        marker->addColonizing(target.get());
    else
        marker->removeColonizing(target.get());
    return true;
}

// The message names a planet, not an empire: whatever the client claims, only its own marks change.
bool readPlanetToggle(BitStream& in, empire* sender)
{
    uint8_t code = 0;
    uint32_t planet = 0;
    bool on = false;
    if (!sender || !readByte(in, code) || code != planetToggleColonize || !readWord32(in, planet) || !readFlag(in, on))
        return false;
    return receiveAs<ColonizeMarkCommand>(sender, *sender, planet, on);
}
