// A player's change of a synchronised fleet as a record: its kinds, its message and the host's check.
#include "orders/internal/fleet_commands.h"

#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/order.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

// A change takes references to its fleet and member when built and gives them back when destroyed,
// so both outlive the handling of the record. write lays out sub-code, fleet ID and field in the
// order in which readFleetChange and receiveChange read them. senderMay judges by ownership alone,
// while apply and predict hand the record to the fleet, which does the work.
const CommandKind memberAdded{"fleet member added", "orders", 146};
const CommandKind memberRemoved{"fleet member removed", "orders", 146};
const CommandKind giveUp{"fleet give up command", "orders", 146};
const CommandKind formation{"fleet formation", "orders", 146};
const CommandKind name{"fleet name", "orders", 146};
const CommandKind stay{"fleet stay in formation", "orders", 146};

// The empire that owns the fleet: its commander's owner, also when the commander ship is gone.
const empire* fleetOwner(const FleetAI& fleet)
{
    const generic_object* lead = fleet.getCommander();
    return lead ? lead->getOwner() : nullptr;
}

bool namesMember(uint8_t code) { return code == fleetMemberAdded || code == fleetMemberRemoved; }

} // namespace

const std::array<const CommandKind*, 6>& FleetChangeCommand::kinds()
{
    static const std::array<const CommandKind*, 6> all{&memberAdded, &memberRemoved, &giveUp,
                                                       &formation,   &name,          &stay};
    return all;
}

FleetChangeCommand::FleetChangeCommand(SyncedFleetAI& changed, Change change) : fleet(changed), what(std::move(change))
{
    fleet.grab();
    if (what.member)
        what.member->addRef();
}

FleetChangeCommand::~FleetChangeCommand()
{
    if (what.member)
        releaseObject(what.member);
    fleet.drop();
}

const CommandKind& FleetChangeCommand::kind() const
{
    switch (what.code) {
    case fleetMemberAdded: return memberAdded;
    case fleetMemberRemoved: return memberRemoved;
    case fleetFormationType: return formation;
    case fleetNewName: return name;
    case fleetStayInFormation: return stay;
    // Give-up shares this branch with codes that have no kind here; receiveChange refuses those
    // before it builds a record.
    default: return giveUp;
    }
}

void FleetChangeCommand::write(BitStream& out) const
{
    out.Write(what.code);
    out.Write(uint32_t(fleet.ID));
    switch (what.code) {
    case fleetMemberAdded:
    case fleetMemberRemoved: writeCompactUint(out, uidOf(what.member)); break;
    case fleetFormationType: out.Write(what.formation); break;
    case fleetNewName: writeWideString(out, what.name); break;
    // One bit, not a byte: the reader takes it with ReadBit.
    case fleetStayInFormation: out.WriteBit(what.stay); break;
    // A give-up has no field, so its message ends after the fleet ID.
    default: break;
    }
}

bool FleetChangeCommand::senderMay(const empire& sender) const
{
    // A fleet without a commander yields a null owner, which equals no sender's address, so its
    // changes are refused.
    if (fleetOwner(fleet) != &sender)
        return false;
    // Owning the fleet is not enough to add or remove: the ship named must be the sender's too,
    // and a null member is refused.
    return !namesMember(what.code) || (what.member && what.member->getOwner() == &sender);
}

bool FleetChangeCommand::apply() const { return fleet.carryOut(*this); }

void FleetChangeCommand::predict() const { fleet.predict(*this); }
