// The auto-retrofit order: the yard search, the trip, the queued item, and its records.
#include "orders/kinds/autoretrofit_order.h"

#include "design/hull_list.h"
#include "foundation/bit_stream.h"
#include "foundation/save_file.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/construction/internal/retrofit_item.h"
#include "orders/kinds/internal/movement.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "orders/unit_ships.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"

namespace {
// For new and received orders; a loaded one takes its interval from the save.
constexpr uint16_t checkInterval = 500;
// The cost factors of an item queued from orbit and on arrival.
constexpr float orbitFactor = 0.4f;
constexpr float arrivalFactor = 0.5f;

// The yard to go to: the best score for the distance, among the candidates the unit is offered.
generic_object* findYard(generic_object& unit, bool idleOnly)
{
    const bool moves = canMove(unit);
    const MobileMover* mover = mobileMoverOf(&unit);
    const generic_object* orbited = mover ? mover->getOrbitTarget() : nullptr;
    // The callback returns true to rule a yard out. A unit that can't move keeps only the yard it
    // orbits or one within reach: radii 3 and 5 give a reach of 16, compared as 256 with the
    // squared distance.
    return bestShipyard(unit, [&](const generic_object& x, double d2) {
        const double reach = 2.0 * (unit.radius + x.radius);
        return (idleOnly && !x.getBuildQueue().empty()) || (!moves && &x != orbited && d2 > reach * reach);
    });
}
} // namespace

autoretrofit_order::autoretrofit_order(bool idleYardsOnly)
    : interval(checkInterval), idleOnly(idleYardsOnly), nextCheck(orderClockNow() + checkInterval)
{
}

// Asked again on every step of the trip, so a yard that changes owner or container, or gets a
// queued item under idleOnly, is given up on the way.
bool autoretrofit_order::yardStillFits(const generic_object* unit, const generic_object* there) const
{
    return isLive(there) && there->getOwner() == unit->getOwner() && there->getParent() == unit->getParent() &&
        (!idleOnly || there->getBuildQueue().empty());
}

int autoretrofit_order::goToYard(generic_object* unit, generic_object* there)
{
    // A ship already parked at the yard queues at once with factor 0.4; one that has to fly there
    // gets 0.5 on arrival.
    if (parkedAt(unit, there)) {
        queueRetrofit(unit, there, orbitFactor);
        brakeToStop(unit);
        return orderDone;
    }
    if (!comeAlongside(there, unit))
        return orderWorking;
    brakeToStop(unit);
    queueRetrofit(unit, there, arrivalFactor);
    return orderDone;
}

int autoretrofit_order::execute(generic_object* unit)
{
    // While a yard is held, the interval doesn't apply and the trip advances on each call.
    if (generic_object* there = yard.get()) {
        if (yardStillFits(unit, there))
            return goToYard(unit, there);
        // The trip left nextCheck alone, so if that time has passed, the next call can search for
        // another yard.
        yard.set(nullptr);
        return orderIdle;
    }
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    nextCheck = now + interval;
    if (unit->getKind() != kindHulled)
        return orderDone;
    const hull_list* design = unitDesign(unit);
    // Idle rather than done: the order stays queued and looks at the design again after the
    // interval.
    if (!design || !design->obsolete || !design->supercededBy)
        return orderIdle;
    const generic_object* system = enclosingSystemOf(*unit);
    if (!system || system->getKind() == kindGalaxy)
        return orderIdle;
    generic_object* best = findYard(*unit, idleOnly);
    if (!best)
        return orderIdle;
    // Only the choice is made here; the flight begins with the next call, which first tests the
    // yard again.
    yard.set(best);
    return orderWorking;
}

void autoretrofit_order::describe(std::wstring& out) const { out = kindText(OrdT_AutoRetrofit); }

void autoretrofit_order::write(BitStream& out) const
{
    Order::write(out);
    out.WriteBit(idleOnly);
}

// The chosen yard isn't written, so a loaded order has to search anew. The loader reads the flag
// and then the interval, in this order.
void autoretrofit_order::save(SaveFileWriter& out) const
{
    Order::save(out);
    out.write(uint8_t(idleOnly));
    out.write(interval);
}

namespace {
std::unique_ptr<Order> readRetrofit(BitStream& in, generic_object*)
{
    if (!in.GetNumberOfUnreadBits())
        return nullptr;
    return std::make_unique<autoretrofit_order>(in.ReadBit());
}
} // namespace

void loadRetrofit(SaveFileReader& in, UnitAI& queue)
{
    auto order = std::make_unique<autoretrofit_order>(in.read<uint8_t>() != 0);
    // A saved interval of 0 becomes 1, so there is always some wait between checks.
    order->interval = std::max<uint16_t>(in.read<uint16_t>(), 1);
    // The constructor based this on the default interval, so it is set again from the loaded one.
    order->nextCheck = orderClockNow() + order->interval;
    queue.appendOrder(std::move(order));
}

const OrderKindRecords autoretrofit_order::records{readRetrofit, loadRetrofit};
