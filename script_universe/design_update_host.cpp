// The host's handling of a client's design updates (message 135): the revision settings and the default fighter,
// each applied only to a design of the sender's own empire, under that empire's design lock.
#include "design/empire_designs.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/rwlock.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/object_commands.h"

namespace {

bool settingsUpdate(BitStream& in, hull_list& design)
{
    float threshold = 0;
    bool obsolete = false;
    if (!readNumber(in, threshold) || !readFlag(in, obsolete))
        return false;
    design.updateThreshold = threshold;
    design.obsolete = obsolete;
    if (!obsolete)
        design.supercededBy = nullptr;
    return true;
}

// An empty name removes the fighter; a name of no design of the sender's empire changes nothing.
bool fighterUpdate(BitStream& in, hull_list& design, const empire& sender)
{
    std::wstring name;
    if (!readText(in, name))
        return false;
    hull_list* fighter = name.empty() ? nullptr : designNamed(&sender, name);
    if (!name.empty() && !fighter)
        return false;
    design.defaultFighter = fighter;
    return true;
}

} // namespace

bool applyDesignUpdate(BitStream& in, empire* sender)
{
    uint8_t code = 0;
    std::wstring name;
    if (!isNetworkHost() || !sender || !readByte(in, code) || !readText(in, name))
        return false;
    RWLockGuard hold(sender->memberLock(lockDesigns), true);
    hull_list* design = designNamed(sender, name);
    if (!design)
        return false;
    switch (code) {
    case duSettings: return settingsUpdate(in, *design);
    case duFighter: return fighterUpdate(in, *design, *sender);
    default: return false;
    }
}
