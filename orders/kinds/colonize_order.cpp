// Choosing a planet to colonise.
#include "orders/kinds/colonize_order.h"

#include "empire/empire.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/object_ai.h"
#include "orders/order_names.h"
#include "orders/unit_ai.h"
#include "universe/habitation.h"
#include "universe/hulled.h"

namespace {
constexpr unsigned checkInterval = 1000;

generic_object* systemAbove(generic_object* unit)
{
    for (generic_object* up = unit->getParent(); up; up = up->getParent())
        if (up->getKind() == kindSystem)
            return up;
    return nullptr;
}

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
        if (best && room <= bestRoom)
            continue;
        if (colonizer && !colonizer->canUseTool(child, colonizerToolName()))
            continue;
        best = child;
        bestRoom = room;
    }
    return best;
}
} // namespace

colonize_order::colonize_order() : nextCheck(orderClockNow() + checkInterval) {}

int colonize_order::execute(generic_object* unit)
{
    const unsigned now = orderClockNow();
    if (now < nextCheck)
        return orderIdle;
    nextCheck = now + checkInterval;
    generic_object* system = systemAbove(unit);
    if (!system)
        return orderDone;
    objHulled* colonizer = unit->getKind() == kindHulled ? static_cast<objHulled*>(unit) : nullptr;
    generic_object* choice = localChoice(system, unit->getOwner(), colonizer);
    ObjectAI* ai = unit->getAI();
    if (!choice || !ai)
        return orderIdle;
    ai->setOrder(std::make_unique<use_tool_order>(colonizerToolName(), unit, choice, false, true), false);
    return orderDeferred;
}

void colonize_order::describe(std::wstring& out) const { out = orderText(OrderText::Colonize); }

namespace {
std::unique_ptr<Order> readColonize(BitStream&, generic_object*) { return std::make_unique<colonize_order>(); }
void loadColonize(SaveFileReader&, UnitAI& queue) { queue.appendOrder(std::make_unique<colonize_order>()); }
} // namespace

const OrderKindRecords colonize_order::records{readColonize, loadColonize};
