// Choosing a planet to colonise.
#include "orders/kinds/colonize_order.h"

#include <array>

#include "empire/empire.h"
#include "foundation/rwlock.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/object_ai.h"
#include "orders/internal/order_names.h"
#include "orders/internal/unit_ai.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_registry.h"

namespace {
// Finds a planet for a unit to settle and hands the journey to a use_tool_order. At most once per
// interval, execute looks through the unit's own system first and turns to the planets marked by
// its empire only when that yields nothing. Both searches accept only free planets and, for hulled
// units, only those the colonizer tool can be used on. The marks are shared through the empire's
// `colonizing` collection, so they are read and pruned under its member lock.
constexpr unsigned checkInterval = 1000;

generic_object* systemAbove(generic_object* unit)
{
    for (generic_object* up = unit->getParent(); up; up = up->getParent())
        if (up->getKind() == kindSystem)
            return up;
    return nullptr;
}

// A planet whose owner is no longer a valid empire counts as free, just like one without an owner.
bool isFree(const generic_object* planet)
{
    const empire* owner = planet->getOwner();
    return !owner || !owner->isValid();
}

// The free planet of the system with room for the most structures that the owner has not claimed yet.
generic_object* localChoice(generic_object* system, const empire* owner, objHulled* colonizer)
{
    generic_object* best = nullptr;
    unsigned bestRoom = 0;
    for (generic_object* child : system->getChildren()) {
        if (!isLive(child) || child->getKind() != kindPlanet || !isFree(child) || (owner && owner->isClaimed(child)))
            continue;
        const unsigned room = static_cast<objHabitation*>(child)->getMaxStructureCount();
        // The first candidate is taken even with room 0; after that only strictly more room wins,
        // so on a tie the earlier child stays.
        if (best && room <= bestRoom)
            continue;
        // Asked last, so the tool test runs only for planets that would replace the current best.
        // Units that are not hulled skip it.
        if (colonizer && !colonizer->canUseTool(child, colonizerToolName()))
            continue;
        best = child;
        bestRoom = room;
    }
    return best;
}
bool settleable(objHulled* colonizer, generic_object* planet)
{
    return !colonizer || colonizer->canUseTool(planet, colonizerToolName());
}

// The planets the owner marked for colonisation, as the unit would go for them: the nearest system first, and in
// one system the planet with the most room. Marks on planets that are gone, settled or adrift are collected into
// `stale` (as many as it holds).
class MarkedChoice {
public:
    MarkedChoice(generic_object& searcher, objHulled* pods) : unit(searcher), colonizer(pods) {}

    void offer(uint32_t uid)
    {
        generic_object* planet = findObjectByID(uid);
        if (!planet || !planet->isValid() || !isFree(planet) || !planet->getParent() || planet->getKind() != kindPlanet) {
            // When the array is full, further stale marks are skipped but stay in the empire's
            // collection, where a later walk can find them again.
            if (staleCount < stale.size())
                stale[staleCount++] = uid;
            return;
        }
        // The mark is still good, only not for this unit, so it is passed over without being
        // listed as stale.
        if (!settleable(colonizer, planet))
            return;
        // Planets under the same parent are equally far by this measure, so room decides and
        // bestDistanceSQ stays as it is. Rooms of 8 and then 12 move the choice to the second
        // planet.
        if (choice && planet->getParent() == choice->getParent()) {
            if (room(planet) > room(choice))
                choice = planet;
            return;
        }
        const float distanceSQ = float(planet->getParent()->getPosition().getDistanceFromSQ(unit.getPosition()));
        // An equal distance does not return here, so between two systems equally far away the one
        // offered later wins.
        if (choice && distanceSQ > bestDistanceSQ)
            return;
        choice = planet;
        bestDistanceSQ = distanceSQ;
    }

    generic_object* choice = nullptr;
    std::array<uint32_t, 16> stale{};
    size_t staleCount = 0;

private:
    static unsigned room(generic_object* planet) { return static_cast<objHabitation*>(planet)->getMaxStructureCount(); }

    generic_object& unit;
    objHulled* colonizer;
    float bestDistanceSQ = 0;
};

generic_object* markedChoice(generic_object& unit, empire& owner, objHulled* colonizer)
{
    MarkedChoice walk(unit, colonizer);
    {
        // The walk only reads the marks. Stale ones are noted and erased afterwards, because
        // erasing inside the loop could invalidate its iterator.
        RWLockGuard hold(owner.memberLock(lockColonizing), false);
        for (uint32_t uid : owner.colonizing)
            walk.offer(uid);
    }
    if (walk.staleCount == 0)
        return walk.choice;
    // The lock was released in between and the collection may have changed, so marks are erased by
    // uid and not by a position remembered from the walk.
    RWLockGuard hold(owner.memberLock(lockColonizing), true);
    for (size_t i = 0; i < walk.staleCount; ++i)
        owner.colonizing.erase(walk.stale[i]);
    return walk.choice;
}
} // namespace

colonize_order::colonize_order() : nextCheck(orderClockNow() + checkInterval) {}

int colonize_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    // Set before the search, so each outcome below, including finding nothing, waits a full
    // interval before the next try.
    nextCheck = now + checkInterval;
    generic_object* system = systemAbove(unit);
    if (!system)
        return orderDone;
    objHulled* colonizer = unit->getKind() == kindHulled ? static_cast<objHulled*>(unit) : nullptr;
    empire* owner = unit->getOwner();
    generic_object* choice = localChoice(system, owner, colonizer);
    if (!choice && owner)
        choice = markedChoice(*unit, *owner, colonizer);
    ObjectAI* ai = unit->getAI();
    if (!choice || !ai)
        return orderIdle;
    ai->setOrder(std::make_unique<use_tool_order>(colonizerToolName(), unit, choice, false, true), false);
    return orderDeferred;
}

void colonize_order::describe(std::wstring& out) const { out = kindText(OrdT_Colonize); }

namespace {
// The order has no state worth carrying: both readers consume nothing and build a new order, whose
// first check falls one interval later.
std::unique_ptr<Order> readColonize(BitStream&, generic_object*) { return std::make_unique<colonize_order>(); }
void loadColonize(SaveFileReader&, UnitAI& queue) { queue.appendOrder(std::make_unique<colonize_order>()); }
} // namespace

const OrderKindRecords colonize_order::records{readColonize, loadColonize};
