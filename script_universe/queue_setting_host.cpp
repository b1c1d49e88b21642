// The host's handling of a client's queue settings (message 118): the construction queue, its flags, the rally point
// and a planet's governor, each applied only to an object of the sender's empire, under the object's lock.
#include "script_universe/object_commands.h"

#include "foundation/wire_encodings.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "universe/habitation.h"

namespace {

// Yields null for an object of another type. Both governor commands test that before they read
// their value, so such a message is refused with nothing set.
objHabitation* planetOf(generic_object& object) { return dynamic_cast<objHabitation*>(&object); }

bool governorCommand(BitStream& in, generic_object& object)
{
    bool on = false;
    objHabitation* planet = planetOf(object);
    if (!planet || !readFlag(in, on))
        return false;
    planet->setUseGovernor(on);
    return true;
}

bool governorTypeCommand(BitStream& in, generic_object& object)
{
    std::wstring type;
    objHabitation* planet = planetOf(object);
    if (!planet || !readText(in, type))
        return false;
    planet->setGovernorType(type);
    return true;
}

// Nothing moves without both positions.
bool moveCommand(BitStream& in, generic_object& object)
{
    uint32_t from = 0, to = 0;
    if (!in.ReadCompressed(from) || !in.ReadCompressed(to))
        return false;
    object.moveInQueue(from, to);
    return true;
}

bool removeCommand(BitStream& in, generic_object& object)
{
    uint32_t index = 0;
    // The index is unsigned, so one comparison covers the range: a queue of 3 takes 0 to 2, and an
    // empty queue refuses every index before it is used below.
    if (!in.ReadCompressed(index) || index >= object.getBuildQueue().size())
        return false;
    object.removeFromQueue(object.getBuildQueue()[index]);
    return true;
}

bool queueFlagCommand(BitStream& in, generic_object& object, uint8_t code)
{
    bool on = false;
    if (!readFlag(in, on))
        return false;
    // applyLocked sends just qsRepeat and qsPause here, so the else branch means pause.
    if (code == qsRepeat)
        object.setRepeatQueue(on);
    else
        object.setPauseQueue(on);
    return true;
}

// The rally point may be any object that exists (none clears it).
bool rallyCommand(BitStream& in, generic_object& object)
{
    uint32_t uid = 0;
    if (!readCompactUint(in, uid))
        return false;
    const HeldObject rally(uid);
    // Zero asks for no rally point and passes; a nonzero uid that finds nothing is refused, which
    // leaves the former rally point in place.
    if (uid && !rally.get())
        return false;
    object.setRally(rally.get());
    return true;
}

bool applyLocked(uint8_t code, BitStream& in, generic_object& object)
{
    // The uid and the code are already read, so each command starts at its own values. An unknown
    // code changes nothing and reports false.
    switch (code) {
    case qsUseGovernor: return governorCommand(in, object);
    case qsMove: return moveCommand(in, object);
    case qsRemove: return removeCommand(in, object);
    case qsGovernorType: return governorTypeCommand(in, object);
    case qsRepeat:
    case qsPause: return queueFlagCommand(in, object, code);
    case qsRally: return rallyCommand(in, object);
    default: return false;
    }
}

} // namespace

bool applyQueueSetting(BitStream& in, empire* sender)
{
    uint32_t uid = 0;
    uint8_t code = 0;
    if (!isNetworkHost() || !readCompactUint(in, uid) || !readByte(in, code))
        return false;
    const CommandTarget target(uid, sender);
    if (!target)
        return false;
    // Held until the command has returned, so removeCommand checks the size and takes the entry
    // under one hold. Declared after target, the lock is given back before target is destroyed.
    HeldStateLock hold(target.get());
    return applyLocked(code, in, *target.get());
}
