// The retrofit order: the first look at the design, the trip to the yard, the queued item, and its records.
#include "orders/kinds/retrofit_order.h"

#include "design/hull_list.h"
#include "orders/construction/internal/retrofit_item.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"

namespace {
// The cost factors of an item queued for a ship parked at the yard already, and on arrival.
constexpr float parkedFactor = 0.4f;
constexpr float arrivalFactor = 0.5f;
} // namespace

std::unique_ptr<Order> retrofit_order::clone() const
{
    auto copy = std::make_unique<retrofit_order>(yard.get());
    copy->ownerAtIssue = ownerAtIssue;
    copy->examined = examined;
    return copy;
}

// The first run: done at once when the design has nothing newer, or when the ship is parked at the yard already.
int retrofit_order::examine(generic_object* unit)
{
    examined = true;
    const hull_list* design = unitDesign(unit);
    if (!design || !design->obsolete || !design->supercededBy) {
        brakeToStop(unit);
        return orderDone;
    }
    if (!parkedAt(unit, yard.get()))
        return orderWorking;
    queueRetrofit(unit, yard.get(), parkedFactor);
    brakeToStop(unit);
    return orderDone;
}

int retrofit_order::execute(generic_object* unit)
{
    if (!yardHolds(unit)) {
        brakeToStop(unit);
        return orderDone;
    }
    if (!examined && examine(unit) == orderDone)
        return orderDone;
    generic_object* at = yard.get();
    if (!comeAlongside(at, unit))
        return orderIdle;
    brakeToStop(unit);
    queueRetrofit(unit, at, arrivalFactor);
    return orderDone;
}

const OrderKindRecords retrofit_order::records{readYardOrder<retrofit_order>, loadYardOrder<retrofit_order>};
