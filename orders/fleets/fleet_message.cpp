// Message 146 received: the host's checks against the sender, and each sub-code applied to its fleet.
#include <string>
#include <vector>

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"

namespace {

// The smallest member reference on the wire: a compact UID below 0x8000.
constexpr size_t smallestReferenceBits = 16;

bool onServer() { return !networkLink->isClient(); }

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

// The empire that owns the fleet: its commander's owner, also when the commander ship is gone.
const empire* fleetOwner(const FleetAI& fleet)
{
    const generic_object* lead = fleet.getCommander();
    return lead ? lead->getOwner() : nullptr;
}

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
        // The host passes the change on to the owner; a client applies the host's word.
        if (subCode == fleetMemberAdded)
            onServer() ? addMember(object.get()) : appendMember(object.get());
        else
            onServer() ? removeMember(object.get()) : FleetAI::removeMember(object.get());
        return true;
    }
    case fleetCommandHandedOver: return !onServer() && readNewCommander(stream);
    case fleetDissolved:
        if (onServer())
            return false;
        dissolve();
        unregisterFleet(this);
        return true;
    case fleetGiveUpCommand:
        if (!onServer())
            return false;
        giveUpCommand();
        return true;
    case fleetFormationType: {
        uint8_t type = 0;
        if (!stream.Read(type))
            return false;
        onServer() ? setFormationType(type) : setFormationTypeHere(type);
        return true;
    }
    case fleetNewName: {
        std::wstring text;
        if (!readWideString(stream, text))
            return false;
        onServer() ? setName(text) : setNameHere(text);
        return true;
    }
    case fleetStayInFormation: {
        if (!stream.GetNumberOfUnreadBits())
            return false;
        const bool stay = stream.ReadBit();
        onServer() ? set_stayInFormation(stay) : void(stayInFormation = stay);
        return true;
    }
    default: return false;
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

// Sub-code 0: a fleet made on the other side. The host gives it an ID of its own; a client takes the host's.
bool applyFullState(BitStream& stream, uint32_t wireID, const empire* sender)
{
    bool ok = false;
    const HeldRef lead(stream, ok);
    generic_object* object = lead.get();
    auto* unit = object ? dynamic_cast<UnitAI*>(object->getAI()) : nullptr;
    if (!unit || unit->fleet || (onServer() && object->getOwner() != sender))
        return false;
    // The body is checked whole before a fleet is made of it.
    BitStream probe(stream.GetData(), stream.GetNumberOfBytesUsed(), false);
    probe.SetReadOffset(stream.GetReadOffset());
    FullState checked;
    if (!readFullStateBody(probe, checked))
        return false;
    const int id = onServer() ? takeNextFleetID() : int(wireID);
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
        object->setAI(fleet);
        object->setFlag(objImportant, true);
    }
    const bool read = fleet->readMessage(fleetFullState, stream);
    if (empire* owner = object->getOwner())
        owner->renameFleet(fleet, fleet->getName());
    if (onServer())
        fleet->writeState(scratchBitStream()); // tells the owner the ID the host gave it
    fleet->synced = true;
    fleet->drop();
    return read;
}

// Whether the sender may change this fleet: it must own the fleet, and every member the change names.
bool senderOwns(const SyncedFleetAI& fleet, const empire* sender)
{
    return !onServer() || (sender && fleetOwner(fleet) == sender);
}

} // namespace

bool applyFleetMessage(BitStream& stream, const empire* sender)
{
    uint8_t subCode = 0;
    uint32_t wireID = 0;
    if (!stream.Read(subCode) || !stream.Read(wireID))
        return false;
    if (onServer() && !sender)
        return false;
    if (subCode == fleetFullState)
        return applyFullState(stream, wireID, sender);
    FleetAI* found = findFleetByID(int(wireID));
    auto* fleet = dynamic_cast<SyncedFleetAI*>(found);
    bool applied = false;
    if (fleet && senderOwns(*fleet, sender)) {
        // A named member must be the sender's too: peek at it before the fleet acts.
        const size_t at = stream.GetReadOffset();
        bool ok = true;
        if (onServer() && (subCode == fleetMemberAdded || subCode == fleetMemberRemoved)) {
            const HeldRef member(stream, ok);
            ok = ok && member.get() && member.get()->getOwner() == sender;
        }
        stream.SetReadOffset(at);
        applied = ok && fleet->readMessage(subCode, stream);
    }
    if (found)
        found->drop();
    if (!applied)
        logInfo("Dropped fleet message %u for fleet %u\n", unsigned(subCode), wireID);
    return applied;
}
