// The players' commands to one object (message 139): what each writes, what the host checks, what each does, and
// the host's reader that makes them from a client's message.
#include "script_universe/object_commands.h"

#include <cstring>

#include "empire/resources.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/object_ai.h"
#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "script_universe/internal/object_operations.h"
#include "universe/hulled.h"
#include "universe/object_state.h"

namespace {

// Carries each object command out, puts it on the wire and rebuilds it from the wire. `write`
// sends the sub-code, the object's UID and the fields, and `readObjectCommand` must read them in
// that same order before it hands a fresh command to `receiveCommand`. A command holds UIDs, not
// pointers, so `apply` looks its object up anew and returns false when it is gone. Ownership and
// field checks sit apart in `senderMay` and `fieldsAllowed`; `apply` does not repeat them.
constexpr const char* owner = "script_universe";

// Every sub-code goes the same way: reliable and ordered, on channel 0.
constexpr CommandKind objectKind(const char* name) { return {name, owner, objectCommandMessage}; }

// One kind per command class, handed out by reference from `kind()` and registered from the same
// object. A new command needs a kind here, a place in the list in `registerObjectCommands` and a
// case in `readObjectCommand`.
const CommandKind undockAllKind = objectKind("undock all");
const CommandKind stanceKind = objectKind("stance");
const CommandKind parkedKind = objectKind("parked");
const CommandKind ceaseFireKind = objectKind("cease fire");
const CommandKind defendRangeKind = objectKind("defend range");
const CommandKind flagKind = objectKind("object flag");
const CommandKind stateValuesKind = objectKind("state values");
const CommandKind undockOneKind = objectKind("undock one");
const CommandKind renameKind = objectKind("rename");

// The last stance value (`AIS_Defend`); a byte above it names no stance.
constexpr uint8_t lastStance = 3;

// Sends the float's bit pattern as a 32-bit integer, so no precision is lost: 1.0 goes out as
// 0x3F800000. The copy through `memcpy` avoids reading a float through an integer pointer, which
// the language leaves undefined.
void writeNumber(BitStream& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.Write(bits);
}

// The object by its UID, locked (a system with its own lock) and held while `change` runs; false when it is gone.
template <class Change>
bool changeLocked(uint32_t uid, Change change)
{
    // Declared before the lock, so it is destroyed after it: the object is still held when its
    // lock is given back.
    const HeldObject held(uid);
    generic_object* object = held.get();
    if (!object)
        return false;
    HeldObjectLock hold(object);
    return change(*object);
}

// The host's reader: the sub-code, the object, then the sub-code's fields, each bounded by the bits left; a short
// message, an unknown sub-code or a value out of range is dropped whole.
bool readObjectCommand(BitStream& in, empire* sender)
{
    uint8_t code = 0;
    uint32_t uid = 0;
    if (!readByte(in, code) || !readCompactUint(in, uid))
        return false;
    switch (code) {
    case cmdUndockAll: return receiveCommand(UndockAllCommand(uid), sender);
    case cmdStance: {
        uint8_t stance = 0;
        // The read proves only that the byte is there; the range is left to
        // `StanceCommand::fieldsAllowed`.
        return readByte(in, stance) && receiveCommand(StanceCommand(uid, stance), sender);
    }
    case cmdParked: {
        bool parked = false;
        return readFlag(in, parked) && receiveCommand(ParkedCommand(uid, parked, true), sender);
    }
    case cmdCeaseFire: return receiveCommand(CeaseFireCommand(uid), sender);
    case cmdDefendRange: {
        float range = 0;
        return readNumber(in, range) && receiveCommand(DefendRangeCommand(uid, range), sender);
    }
    case cmdFlag: {
        uint32_t mask = 0;
        bool on = false;
        return readWord32(in, mask) && readFlag(in, on) && receiveCommand(ObjectFlagCommand(uid, mask, on), sender);
    }
    case cmdStateVals: {
        std::wstring name;
        float values[4];
        if (!readText(in, name))
            return false;
        // The floats arrive as val, max, required, inCargo. One missing float ends the read before
        // a command exists, so no state is set from half a message.
        for (float& value : values)
            if (!readNumber(in, value))
                return false;
        return receiveCommand(StateValuesCommand(uid, std::move(name), values[0], values[1], values[2], values[3]),
                              sender);
    }
    case cmdUndockOne: {
        uint32_t docked = 0;
        return readCompactUint(in, docked) && receiveCommand(UndockOneCommand(uid, docked), sender);
    }
    case cmdName: {
        std::wstring name;
        return readText(in, name) && receiveCommand(RenameCommand(uid, std::move(name)), sender);
    }
    default: return false;
    }
}

} // namespace

void ObjectCommand::write(BitStream& out) const
{
    out.WriteBits(code(), 8);
    writeCompactUint(out, object);
    writeFields(out);
}

bool ObjectCommand::senderMay(const empire& sender) const
{
    // `fieldsAllowed` takes a reference, so it runs only once the target has tested true. Nothing
    // found here is kept for `apply`, which does its own lookup.
    const CommandTarget target(object, &sender);
    return target && fieldsAllowed(*target.get());
}

const CommandKind& UndockAllCommand::kind() const { return undockAllKind; }

bool UndockAllCommand::apply() const
{
    // True means that the carrier was found, even if nothing was docked at it.
    return changeLocked(object, [this](generic_object& carrier) {
        undockEverything(carrier, dropAutoDock);
        return true;
    });
}

const CommandKind& StanceCommand::kind() const { return stanceKind; }

void StanceCommand::writeFields(BitStream& out) const { out.WriteBits(stance, 8); }

// The value is unsigned, so one comparison covers the range: 0 to 3 pass, 4 to 255 are refused.
bool StanceCommand::fieldsAllowed(generic_object&) const { return stance <= lastStance; }

bool StanceCommand::apply() const
{
    return changeLocked(object, [this](generic_object& target) {
        // The last argument is the one difference from `predict`, which passes false so that a
        // client's ship keeps its targets for now.
        applyStance(target, stance, true);
        return true;
    });
}

void StanceCommand::predict() const
{
    // The result is dropped: when the object is already gone there is nothing to show.
    changeLocked(object, [this](generic_object& target) {
        applyStance(target, stance, false);
        return true;
    });
}

const CommandKind& ParkedCommand::kind() const { return parkedKind; }

void ParkedCommand::writeFields(BitStream& out) const { out.WriteBit(parked); }

bool ParkedCommand::apply() const
{
    return changeLocked(object, [this](generic_object& target) {
        applyParked(target, parked, autoPark);
        return true;
    });
}

const CommandKind& CeaseFireCommand::kind() const { return ceaseFireKind; }

// The pointer becomes the answer: null, and so false, for an object that is not an `objHulled`.
bool CeaseFireCommand::fieldsAllowed(generic_object& target) const { return dynamic_cast<objHulled*>(&target); }

bool CeaseFireCommand::apply() const
{
    return changeLocked(object, [](generic_object& target) {
        // Cast again because `apply` does not rely on `fieldsAllowed` having run; anything but a
        // ship is left alone and gives false.
        auto* ship = dynamic_cast<objHulled*>(&target);
        if (ship)
            ship->ceaseFire();
        return ship != nullptr;
    });
}

const CommandKind& DefendRangeCommand::kind() const { return defendRangeKind; }

void DefendRangeCommand::writeFields(BitStream& out) const { writeNumber(out, range); }

bool DefendRangeCommand::apply() const
{
    return changeLocked(object, [this](generic_object& target) {
        // An object without an AI handler is left unchanged, yet the command still counts as
        // carried out.
        if (ObjectAI* ai = target.getAI())
            ai->defendRange = range;
        return true;
    });
}

const CommandKind& ObjectFlagCommand::kind() const { return flagKind; }

void ObjectFlagCommand::writeFields(BitStream& out) const
{
    out.Write(mask);
    out.WriteBit(on);
}

// Applies the mask as it stands; `settingsOnly` must have been asked before. There 0x01000000
// passes, while 0x01000001 is refused whole because its lowest bit lies outside
// `clientSettingFlags`.
bool ObjectFlagCommand::apply() const
{
    return changeLocked(object, [this](generic_object& target) {
        target.setFlag(mask, on);
        return true;
    });
}

const CommandKind& StateValuesCommand::kind() const { return stateValuesKind; }

void StateValuesCommand::writeFields(BitStream& out) const
{
    writeWideString(out, name, 255);
    // Must keep the order in which `readObjectCommand` fills its array; all four are plain floats,
    // so a swap would go unnoticed.
    for (float value : {val, max, required, inCargo})
        writeNumber(out, value);
}

// The object plays no part: the resource alone decides whether its state may be set.
bool StateValuesCommand::fieldsAllowed(generic_object&) const { return getResourceDescriptor(name)->isSetting; }

bool StateValuesCommand::apply() const
{
    // Written out instead of going through `changeLocked`, because that takes a `HeldObjectLock`
    // and states need the `HeldStateLock`.
    const HeldObject held(object);
    generic_object* target = held.get();
    if (!target)
        return false;
    HeldStateLock hold(target); // states are guarded by a system's own lock
    // This may add a state to the object, so the lock has to be held before the call and until the
    // last value is written.
    State& state = target->getOrCreateState(name);
    state.val = val;
    state.max = max;
    state.required = required;
    state.inCargo = inCargo;
    return true;
}

const CommandKind& UndockOneCommand::kind() const { return undockOneKind; }

void UndockOneCommand::writeFields(BitStream& out) const { writeCompactUint(out, docked); }

bool UndockOneCommand::apply() const
{
    // Held outside `changeLocked`, so the docked object outlives the lambda that refers to it. The
    // result is false when either object is gone or when `undockOne` reports false.
    const HeldObject held(docked);
    if (!held.get())
        return false;
    return changeLocked(object, [&held](generic_object& carrier) { return undockOne(carrier, *held.get()); });
}

const CommandKind& RenameCommand::kind() const { return renameKind; }

void RenameCommand::writeFields(BitStream& out) const { writeWideString(out, name, 255); }

bool RenameCommand::apply() const
{
    const HeldObject held(object);
    if (!held.get())
        return false;
    renameObject(*held.get(), name);
    return true;
}

void RenameCommand::predict() const
{
    // Only stores the name, where `apply` goes through `renameObject`. `name` itself stays as
    // given, so `write` sends it unescaped and the host does not escape a '#' twice.
    const HeldObject held(object);
    if (held.get())
        storeEscapedName(*held.get(), name);
}

void registerObjectCommands()
{
    // Pointers let the loop register the very objects that `kind()` returns, not copies of them.
    for (const CommandKind* kind : {&undockAllKind, &stanceKind, &parkedKind, &ceaseFireKind, &defendRangeKind,
                                    &flagKind, &stateValuesKind, &undockOneKind, &renameKind})
        registerCommandKind(*kind);
    // Ordered delivery matters because later commands replace earlier ones: stance 1 followed by
    // stance 3 must leave the object at 3.
    registerNetworkMessage({objectCommandMessage, MessageSide::host, "ID_OBJECT_COMMAND", owner,
                            MessageReliability::reliableOrdered, 0, MessagePriority::medium,
                            MessageSender::empirePlayer, readObjectCommand});
}
