// The scuttle order: the trip to the yard, the salvage and its records.
#include "orders/kinds/scuttle_order.h"

#include <algorithm>

#include "empire/empire.h"
#include "orders/construction/ship_constructible.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/unit_ai.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/object_state.h"

namespace {
// Salvage the yard cannot take below this much is not worth booking.
constexpr float leastBooked = 0.01f;
} // namespace

void scuttleAt(generic_object& ship, generic_object& yard)
{
    const hull_list* design = ship.getKind() == kindHulled ? static_cast<objHulled&>(ship).getHull() : nullptr;
    empire* owner = ship.getOwner();
    // A ship that is not hulled or has no design skips the refund but is still marked for
    // destruction.
    if (design) {
        for (const ItemCost& cost : ShipConstructible::layoutCosts(*design)) {
            const float half = cost.value / 2;
            State& stores = yard.getOrCreateState(cost.resource);
            // Clamped at zero, so negative free space cannot draw from the stores. With a cost of
            // 100 and room for 30, half is 50, the stores take 30 and the owner is booked (50 -
            // 30) / 2 = 10.
            const float taken = std::max(0.f, std::min(half, stores.getTotalFreeSpace(&yard)));
            stores.add(taken, yard);
            if (owner && half - taken > leastBooked)
                owner->modifyStat(cost.resource, statAdd, (half - taken) / 2);
        }
    }
    ship.setFlag(objQueueDestroy | objSilentDestroy, true);
}

std::unique_ptr<Order> scuttle_order::clone() const
{
    auto copy = std::make_unique<scuttle_order>(yard.get());
    // The constructor has noted the yard's present owner; the copy keeps the one from issue, so a
    // yard that has changed hands since fails yardHolds for it too.
    copy->ownerAtIssue = ownerAtIssue;
    return copy;
}

int scuttle_order::execute(generic_object* unit)
{
    if (!yardHolds(unit)) {
        brakeToStop(unit);
        return orderDone;
    }
    generic_object* at = yard.get();
    // Either answer is enough to scuttle; parkedAt is asked only when comeAlongside says no.
    if (!comeAlongside(at, unit) && !parkedAt(unit, at))
        return orderIdle;
    scuttleAt(*unit, *at);
    brakeToStop(unit);
    return orderDone;
}

const OrderKindRecords scuttle_order::records{readYardOrder<scuttle_order>, loadYardOrder<scuttle_order>};
