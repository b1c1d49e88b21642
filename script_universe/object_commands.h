// A player's commands to one object (message 139), which universe natives and the action list submit: carried out
// here, or sent from a client and read on the host. The queue settings and construction requests are
// script_universe/queue_commands.h; a client reads the host's renames (138) in universe/internal/object_update_message.h.
#pragma once
#include <cstdint>
#include <string>

#include "app/player_commands.h"

class BitStream;
class empire;
class generic_object;

constexpr uint8_t objectCommandMessage = 139;

// Message 139: id, sub-code, object, then the sub-code's fields.
enum ObjectCommandCode : uint8_t {
    cmdUndockAll = 1,    // nothing
    cmdStance = 2,       // 8-bit stance
    cmdParked = 3,       // 1 bit
    cmdCeaseFire = 4,    // nothing
    cmdDefendRange = 5,  // 32-bit float
    cmdFlag = 6,         // 32-bit mask, 1 bit
    cmdStateVals = 7,    // text, then the floats val, max, required, inCargo
    cmdUndockOne = 8,    // the docked object
    cmdName = 9,         // text
};

// A player's command to one object (message 139), by the object's UID. The host carries one out only for an object
// that exists and that the sender's empire owns; each kind adds its own check of its fields. Carried out under the
// object's lock (a rename takes its locks itself); nothing when the object is gone.
class ObjectCommand : public PlayerCommand {
public:
    uint32_t object;

    void write(BitStream& out) const final;
    bool senderMay(const empire& sender) const final;

protected:
    explicit ObjectCommand(uint32_t objectUID) : object(objectUID) {}
    virtual ObjectCommandCode code() const = 0;
    virtual void writeFields(BitStream&) const {}
    // The host's check of the fields for the sender's own object.
    virtual bool fieldsAllowed(generic_object&) const { return true; }
};

// Undocks every object docked at this one; with `dropAutoDock` each first loses its automatic docking orders. The
// message carries no choice: the host always drops them, as the action list does.
struct UndockAllCommand final : ObjectCommand {
    bool dropAutoDock;
    explicit UndockAllCommand(uint32_t carrier, bool dropOrders = true) : ObjectCommand(carrier), dropAutoDock(dropOrders)
    {
    }
    const CommandKind& kind() const override;
    bool apply() const override;
    // A client undocks its replica at once too; the host's state follows.
    void predict() const override { apply(); }

private:
    ObjectCommandCode code() const override { return cmdUndockAll; }
};

// The AI handler's stance; holding fire also makes a ship let go of its targets. A client shows the stance at once
// but its ship keeps its targets until the host's state arrives. The host takes stances up to `AIS_Defend` only.
struct StanceCommand final : ObjectCommand {
    uint8_t stance;
    StanceCommand(uint32_t target, uint8_t newStance) : ObjectCommand(target), stance(newStance) {}
    const CommandKind& kind() const override;
    bool apply() const override;
    void predict() const override;

private:
    ObjectCommandCode code() const override { return cmdStance; }
    void writeFields(BitStream& out) const override;
    bool fieldsAllowed(generic_object&) const override;
};

// Parks (or unparks) an object with a free-flight mover; with `autoPark` a parked object picks what to orbit. The
// message carries no choice: the host always lets it pick. A client waits for the host's state.
struct ParkedCommand final : ObjectCommand {
    bool parked;
    bool autoPark;
    ParkedCommand(uint32_t target, bool park, bool pickOrbit) : ObjectCommand(target), parked(park), autoPark(pickOrbit)
    {
    }
    const CommandKind& kind() const override;
    bool apply() const override;

private:
    ObjectCommandCode code() const override { return cmdParked; }
    void writeFields(BitStream& out) const override;
};

// A ship lets go of its targets; the host refuses it for anything else. A client waits for the host's state.
struct CeaseFireCommand final : ObjectCommand {
    explicit CeaseFireCommand(uint32_t ship) : ObjectCommand(ship) {}
    const CommandKind& kind() const override;
    bool apply() const override;

private:
    ObjectCommandCode code() const override { return cmdCeaseFire; }
    bool fieldsAllowed(generic_object& target) const override;
};

// The AI handler's defend range; shown at once on a client.
struct DefendRangeCommand final : ObjectCommand {
    float range;
    DefendRangeCommand(uint32_t target, float newRange) : ObjectCommand(target), range(newRange) {}
    const CommandKind& kind() const override;
    bool apply() const override;
    void predict() const override { apply(); }

private:
    ObjectCommandCode code() const override { return cmdDefendRange; }
    void writeFields(BitStream& out) const override;
};

// The flag bits a client may set on its objects (`objSetting00` to `objSetting07`).
constexpr unsigned clientSettingFlags = 0xFF000000u;

// Sets or clears setting bits of the object's flags; shown at once on a client. A mask with any other bit (the alive
// bit, the destruction request), or none, is refused whole: by the client engine's native and by the host.
struct ObjectFlagCommand final : ObjectCommand {
    uint32_t mask;
    bool on;
    ObjectFlagCommand(uint32_t target, uint32_t flagMask, bool set) : ObjectCommand(target), mask(flagMask), on(set) {}
    const CommandKind& kind() const override;
    bool apply() const override;
    void predict() const override { apply(); }
    bool settingsOnly() const { return mask != 0 && (mask & ~clientSettingFlags) == 0; }

private:
    ObjectCommandCode code() const override { return cmdFlag; }
    void writeFields(BitStream& out) const override;
    bool fieldsAllowed(generic_object&) const override { return settingsOnly(); }
};

// The four values of the object's state of a resource (made when missing); shown at once on a client. Only states of
// a resource that players may set: the client engine's native and the host refuse any other.
struct StateValuesCommand final : ObjectCommand {
    std::wstring name;
    float val, max, required, inCargo;
    StateValuesCommand(uint32_t target, std::wstring stateName, float value, float maximum, float needed, float cargo)
        : ObjectCommand(target), name(std::move(stateName)), val(value), max(maximum), required(needed), inCargo(cargo)
    {
    }
    const CommandKind& kind() const override;
    bool apply() const override;
    void predict() const override { apply(); }

private:
    ObjectCommandCode code() const override { return cmdStateVals; }
    void writeFields(BitStream& out) const override;
    bool fieldsAllowed(generic_object&) const override;
};

// Undocks one object when it is docked at the carrier, and drops its automatic docking orders. A client waits for
// the host's state.
struct UndockOneCommand final : ObjectCommand {
    uint32_t docked;
    UndockOneCommand(uint32_t carrier, uint32_t dockedUID) : ObjectCommand(carrier), docked(dockedUID) {}
    const CommandKind& kind() const override;
    bool apply() const override;

private:
    ObjectCommandCode code() const override { return cmdUndockOne; }
    void writeFields(BitStream& out) const override;
};

// Names the object: every '#' escaped, stored under the object's lock and the name lock; a host then tells every
// client the stored name. A client shows the name at once and sends the name it was given (the host escapes it
// itself); the host refuses an empty name.
struct RenameCommand final : ObjectCommand {
    std::wstring name;
    RenameCommand(uint32_t target, std::wstring newName) : ObjectCommand(target), name(std::move(newName)) {}
    const CommandKind& kind() const override;
    bool apply() const override;
    void predict() const override;

private:
    ObjectCommandCode code() const override { return cmdName; }
    void writeFields(BitStream& out) const override;
    bool fieldsAllowed(generic_object&) const override { return !name.empty(); }
};

// The kinds above and the host's reader of message 139 (script_universe's registration).
void registerObjectCommands();
