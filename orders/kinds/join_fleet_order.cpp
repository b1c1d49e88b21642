// The join-fleet order and its records.
#include "orders/kinds/internal/join_fleet_order.h"

#include "empire/empire.h"
#include "foundation/bit_stream.h"
#include "foundation/rwlock.h"
#include "foundation/save_file.h"
#include "orders/fleet_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"

namespace {
// Puts a unit into the nearest fleet of its empire, or founds one for it when asked, all in a
// single step. The search runs under the owner's fleet lock and hands back a counted reference,
// which the step gives up after joining. Range and founding flag travel in that order in both the
// network and the save records, so writers and readers must change together.
constexpr float anyDistance = 1e35f;

// The nearest fleet of the owner that the range allows, with a reference for the caller; null when none.
FleetAI* nearestFleet(empire& owner, const generic_object& unit, float range)
{
    // Squared because it is compared with squared distances: a range of 20 becomes 400. At 0.5 or
    // below distance sets no limit, and the container test below does the narrowing for negative
    // ranges.
    float best = range > 0.5f ? range * range : anyDistance;
    FleetAI* choice = nullptr;
    RWLockGuard hold(owner.memberLock(lockFleets), false);
    for (const auto& [fleetName, fleet] : owner.fleets) {
        const generic_object* lead = fleet->getCommander();
        if (!lead || (range < -0.5f && lead->getParent() != unit.getParent()))
            continue;
        const float d2 = lead->getPosition().getDistanceFromSQ(unit.getPosition());
        if (d2 < best) {
            best = d2;
            choice = fleet;
        }
    }
    // Taken while the lock is still held, so the fleet cannot go away between the search and the
    // join.
    if (choice)
        choice->grab();
    return choice;
}
} // namespace

int join_fleet_order::execute(generic_object* unit)
{
    ObjectAI* ai = unit->getAI();
    empire* owner = unit->getOwner();
    if (!ai || ai->fleet || !owner)
        return orderDone;
    if (FleetAI* fleet = nearestFleet(*owner, *unit, range)) {
        fleet->addMember(unit);
        fleet->drop();
        return orderDone;
    }
    // A new fleet takes over the handler that runs this step: the unit AI lives on as its queue.
    if (createFleet && dynamic_cast<UnitAI*>(ai))
        owner->createFleet(unit);
    return orderDone;
}

void join_fleet_order::describe(std::wstring& out) const { out = kindText(OrdT_JoinFleet); }

void join_fleet_order::write(BitStream& out) const
{
    Order::write(out);
    out.Write(range);
    out.WriteBit(createFleet);
}

void join_fleet_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    out.write(range);
    out.write(uint8_t(createFleet));
}

namespace {
std::unique_ptr<Order> readJoin(BitStream& in, generic_object*)
{
    float range = 0;
    if (!in.Read(range) || !in.GetNumberOfUnreadBits())
        return nullptr;
    return std::make_unique<join_fleet_order>(range, in.ReadBit());
}

void loadJoin(SaveFileReader& in, UnitAI& queue)
{
    // Read in a statement of its own: the file has the range first, and the evaluation order of
    // function arguments is not fixed.
    const float range = in.read<float>();
    queue.appendOrder(std::make_unique<join_fleet_order>(range, in.read<uint8_t>() != 0));
}
} // namespace

const OrderKindRecords join_fleet_order::records{readJoin, loadJoin};
