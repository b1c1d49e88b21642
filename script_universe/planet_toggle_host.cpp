// The host's handling of a client's planet toggle (message 136): the colonisation mark, always the sender's own.
#include "empire/empire.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/object_commands.h"
#include "universe/object_flags.h"

bool applyPlanetToggle(BitStream& in, empire* sender)
{
    uint8_t code = 0;
    uint32_t uid = 0;
    bool on = false;
    if (!isNetworkHost() || !sender || !readByte(in, code) || code != planetToggleColonize || !readWord32(in, uid) ||
        !readFlag(in, on))
        return false;
    // The message names a planet, not an empire: whatever the client claims, only its own marks change.
    HeldObject planet(uid);
    if (!planet.get() || planet.get()->getKind() != kindPlanet)
        return false;
    if (on)
        sender->addColonizing(planet.get());
    else
        sender->removeColonizing(planet.get());
    return true;
}
