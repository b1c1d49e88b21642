// Message 146 received: a client's changes made into commands on the host, and the host's word applied to a
// client's mirror.
#include <string>
#include <vector>

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"
#include "orders/internal/fleet_commands.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/internal/order_commands.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"

namespace {

// The smallest member reference on the wire: a compact UID below 0x8000.
constexpr size_t smallestReferenceBits = 16;

// The object a compact UID names, held for the span of the handling.
class HeldRef {
public:
    explicit HeldRef(BitStream& in, bool& ok)
    {
        uint32_t uid = 0;
        ok = readCompactUint(in, uid);
        held.set(ok && uid ? getObjectByID(uid) : nullptr);
        if (held.get())
            releaseObject(held.get()); // the lookup's reference: heldPointer took its own
    }
    generic_object* get() const { return held.get(); }

private:
    heldPointer held;
};

} // namespace

bool SyncedFleetAI::readMessage(uint8_t subCode, BitStream& stream)
{
    switch (subCode) {
    case fleetFullState: return readFullState(stream);
    case fleetMemberAdded:
    case fleetMemberRemoved: {
        bool ok = false;
        const HeldRef object(stream, ok);
        if (!ok || !object.get())
            return false;
        if (subCode == fleetMemberAdded)
            appendMember(object.get());
        else
            FleetAI::removeMember(object.get());
        return true;
    }
    case fleetCommandHandedOver: return readNewCommander(stream);
    case fleetDissolved:
        dissolve();
        unregisterFleet(this);
        return true;
    case fleetFormationType: {
        uint8_t type = 0;
        if (!stream.Read(type))
            return false;
        setFormationTypeHere(type);
        return true;
    }
    case fleetNewName: {
        std::wstring text;
        if (!readWideString(stream, text))
            return false;
        setNameHere(text);
        return true;
    }
    case fleetStayInFormation:
        if (!stream.GetNumberOfUnreadBits())
            return false;
        stayInFormation = stream.ReadBit();
        return true;
    default: return false; // a give-up (5) is a player's, never the host's word
    }
}

namespace {
// The body of a full state after the commander reference, read whole before anything changes.
struct FullState {
    uint8_t formationType = 0;
    bool stay = true;
    std::wstring name;
    std::vector<uint32_t> members;
};

bool readFullStateBody(BitStream& stream, FullState& state)
{
    uint32_t count = 0;
    if (!stream.Read(state.formationType) || stream.GetNumberOfUnreadBits() == 0)
        return false;
    state.stay = stream.ReadBit();
    if (!readWideString(stream, state.name) || !stream.Read(count))
        return false;
    // Each reference takes at least 16 bits: a count the message cannot hold is refused before anything is kept.
    if (count > stream.GetNumberOfUnreadBits() / smallestReferenceBits)
        return false;
    state.members.resize(count);
    for (uint32_t& uid : state.members) {
        if (!readCompactUint(stream, uid))
            return false;
    }
    return true;
}
} // namespace

bool SyncedFleetAI::readFullState(BitStream& stream)
{
    FullState state;
    if (!readFullStateBody(stream, state))
        return false;
    setFormationTypeHere(state.formationType);
    stayInFormation = state.stay;
    setNameHere(state.name);
    for (generic_object* old = getMember(0); old; old = getMember(0))
        FleetAI::removeMember(old);
    for (uint32_t uid : state.members) {
        generic_object* member = uid ? getObjectByID(uid) : nullptr;
        if (!member)
            continue;
        appendMember(member);
        releaseObject(member);
    }
    return true;
}

// A client: the host handed command to a member.
bool SyncedFleetAI::readNewCommander(BitStream& stream)
{
    bool ok = false;
    const HeldRef next(stream, ok);
    generic_object* member = next.get();
    if (!ok || !member)
        return false;
    generic_object* old = stepDown();
    {
        ObjectLockGuard memberLock(*member); // a promotion makes the member's new handler
        // A member that led a fleet of its own here hands that one back first.
        if (auto* own = dynamic_cast<SyncedFleetAI*>(member->getAI()); own && own != this)
            own->dissolve();
        promote(member);
    }
    if (old)
        releaseObject(old);
    return true;
}

namespace {

// Sub-code 0: a fleet made on the other side. The host takes it only over the sender's own ship and gives it an ID
// of its own, which the owner's player then hears; a client takes the host's word and ID.
bool applyFullState(BitStream& stream, uint32_t wireID, const empire* sender, bool onHost)
{
    bool ok = false;
    const HeldRef lead(stream, ok);
    generic_object* object = lead.get();
    auto* unit = object ? dynamic_cast<UnitAI*>(object->getAI()) : nullptr;
    if (!unit || unit->fleet || (onHost && (!sender || object->getOwner() != sender)))
        return false;
    // The body is checked whole before a fleet is made of it.
    BitStream probe(stream.GetData(), stream.GetNumberOfBytesUsed(), false);
    probe.SetReadOffset(stream.GetReadOffset());
    FullState checked;
    if (!readFullStateBody(probe, checked))
        return false;
    const int id = onHost ? takeNextFleetID() : int(wireID);
    auto* fleet = new SyncedFleetAI(unit, id);
    fleet->grab();
    if (!registerFleet(fleet)) {
        // The host's word holds: a stale fleet of that ID leaves the map for the new one.
        if (FleetAI* stale = findFleetByID(id)) {
            unregisterFleet(stale);
            stale->drop();
        }
        registerFleet(fleet);
    }
    {
        ObjectLockGuard hold(*object); // the handler it replaces may be freed
        object->setObjectAI(fleet);
        object->setFlag(objImportant, true);
    }
    const bool read = fleet->readMessage(fleetFullState, stream);
    if (empire* owner = object->getOwner())
        owner->renameFleet(fleet, fleet->getName());
    if (onHost)
        fleet->writeState(scratchBitStream()); // tells the owner the ID the host gave it
    fleet->synced = true;
    fleet->drop();
    return read;
}

// The synchronised fleet of that ID, held for the span of the handling.
class HeldFleet {
public:
    explicit HeldFleet(uint32_t id) : found(findFleetByID(int(id))), fleet(dynamic_cast<SyncedFleetAI*>(found)) {}
    ~HeldFleet()
    {
        if (found)
            found->drop();
    }
    HeldFleet(const HeldFleet&) = delete;
    HeldFleet& operator=(const HeldFleet&) = delete;
    SyncedFleetAI* get() const { return fleet; }

private:
    FleetAI* found;
    SyncedFleetAI* fleet;
};

// A player's change as its record, the field read whole; false on a short message or a sub-code no player sends.
bool receiveChange(BitStream& stream, uint8_t code, SyncedFleetAI& fleet, const empire* sender)
{
    FleetChangeCommand::Change change{code};
    heldPointer member;
    switch (code) {
    case fleetMemberAdded:
    case fleetMemberRemoved: {
        bool ok = false;
        const HeldRef object(stream, ok);
        if (!ok || !object.get())
            return false;
        member.set(object.get());
        change.member = member.get();
        break;
    }
    case fleetGiveUpCommand: break;
    case fleetFormationType:
        if (!stream.Read(change.formation))
            return false;
        break;
    case fleetNewName:
        if (!readWideString(stream, change.name))
            return false;
        break;
    case fleetStayInFormation:
        if (!stream.GetNumberOfUnreadBits())
            return false;
        change.stay = stream.ReadBit();
        break;
    default: return false; // a hand-over (3) or dissolution (4) is the host's word alone
    }
    return receiveCommand(FleetChangeCommand(fleet, std::move(change)), sender);
}

} // namespace

bool readFleetChange(BitStream& stream, empire* sender)
{
    uint8_t subCode = 0;
    uint32_t wireID = 0;
    if (!stream.Read(subCode) || !stream.Read(wireID))
        return false;
    if (subCode == fleetFullState)
        return applyFullState(stream, wireID, sender, true);
    const HeldFleet fleet(wireID);
    const bool applied = fleet.get() && receiveChange(stream, subCode, *fleet.get(), sender);
    if (!applied)
        logInfo("Dropped fleet message %u for fleet %u\n", unsigned(subCode), wireID);
    return applied;
}

bool readFleetReport(BitStream& stream, empire*)
{
    uint8_t subCode = 0;
    uint32_t wireID = 0;
    if (!stream.Read(subCode) || !stream.Read(wireID))
        return false;
    if (subCode == fleetFullState)
        return applyFullState(stream, wireID, nullptr, false);
    const HeldFleet fleet(wireID);
    return fleet.get() && fleet.get()->readMessage(subCode, stream);
}
