// The host's handling of a client's object commands (message 139): each applied only to an object of the sender's
// empire, under the object's lock.
#include "script_universe/object_commands.h"

#include "empire/resources.h"
#include "foundation/wire_encodings.h"
#include "orders/object_ai.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/object_operations.h"
#include "universe/hulled.h"
#include "universe/object_state.h"

namespace {

// The last stance value (`AIS_Defend`); a byte above it names no stance.
constexpr uint8_t lastStance = 3;

bool stanceCommand(BitStream& in, generic_object& object)
{
    uint8_t stance = 0;
    if (!readByte(in, stance) || stance > lastStance)
        return false;
    applyStance(object, stance, true);
    return true;
}

bool parkedCommand(BitStream& in, generic_object& object)
{
    bool parked = false;
    if (!readFlag(in, parked))
        return false;
    applyParked(object, parked, true);
    return true;
}

bool ceaseFireCommand(generic_object& object)
{
    auto* ship = dynamic_cast<objHulled*>(&object);
    if (ship)
        ship->ceaseFire();
    return ship != nullptr;
}

bool defendRangeCommand(BitStream& in, generic_object& object)
{
    float range = 0;
    if (!readNumber(in, range))
        return false;
    if (ObjectAI* ai = object.getAI())
        ai->defendRange = range;
    return true;
}

// Only the setting bits are the players' to change: a mask with any other bit (the alive bit, the destruction
// request) is refused whole.
bool flagCommand(BitStream& in, generic_object& object)
{
    uint32_t mask = 0;
    bool on = false;
    if (!readWord32(in, mask) || !readFlag(in, on) || mask == 0 || (mask & ~clientSettingFlags) != 0)
        return false;
    object.setFlag(mask, on);
    return true;
}

// Only states of a resource that players may set.
bool stateValsCommand(BitStream& in, generic_object& object)
{
    std::wstring name;
    float values[4];
    if (!readText(in, name))
        return false;
    for (float& value : values)
        if (!readNumber(in, value))
            return false;
    if (!getResourceDescriptor(name)->isSetting)
        return false;
    State& state = object.getOrCreateState(name);
    state.val = values[0];
    state.max = values[1];
    state.required = values[2];
    state.inCargo = values[3];
    return true;
}

bool undockOneCommand(BitStream& in, generic_object& carrier)
{
    uint32_t uid = 0;
    if (!readCompactUint(in, uid))
        return false;
    const HeldObject docked(uid);
    return docked.get() && undockOne(carrier, *docked.get());
}

// The commands that change the object in place, under its lock.
bool applyLocked(uint8_t code, BitStream& in, generic_object& object)
{
    switch (code) {
    case cmdUndockAll:
        undockEverything(object, true);
        return true;
    case cmdStance: return stanceCommand(in, object);
    case cmdParked: return parkedCommand(in, object);
    case cmdCeaseFire: return ceaseFireCommand(object);
    case cmdDefendRange: return defendRangeCommand(in, object);
    case cmdFlag: return flagCommand(in, object);
    case cmdStateVals: return stateValsCommand(in, object);
    case cmdUndockOne: return undockOneCommand(in, object);
    default: return false;
    }
}

// A rename takes the locks itself and tells every client; an empty name is refused as scripts' renames are.
bool renameCommand(BitStream& in, generic_object& object)
{
    std::wstring name;
    if (!readText(in, name) || name.empty())
        return false;
    renameObject(object, name);
    return true;
}

} // namespace

bool applyObjectCommand(BitStream& in, empire* sender)
{
    uint8_t code = 0;
    uint32_t uid = 0;
    if (!isNetworkHost() || !readByte(in, code) || !readCompactUint(in, uid))
        return false;
    const CommandTarget target(uid, sender);
    if (!target)
        return false;
    generic_object& object = *target.get();
    if (code == cmdName)
        return renameCommand(in, object);
    HeldStateLock hold(&object);
    return applyLocked(code, in, object);
}
