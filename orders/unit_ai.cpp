// The unit AI's queue operations.
#include "orders/internal/unit_ai.h"

#include <algorithm>

#include "design/hull_list.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"

// Keeps a unit's orders as one queue, worked from the front by tick. setOrder,
// insertBeforeAutomation, appendOrder and clearOrders only pass on to their Local versions, so
// that UnitAI_Forwarder can send the former to the host and still fill its own queue through the
// latter. Removals asked for here go through erase, which allows for an order removed during its
// own step.
UnitAI::UnitAI(generic_object* unit) : object(unit), design(unitDesign(unit)) {}

UnitAI::~UnitAI() = default;

UnitAI::Queue::const_iterator UnitAI::find(const Order* order) const
{
    return std::find_if(orders.begin(), orders.end(), [order](const auto& queued) { return queued.get() == order; });
}

// An order may take itself off the queue from within its execute. Destroying it there would free
// the object whose method is still running, so ownership moves to removedWhileRunning, which tick
// resets after the step.
UnitAI::Queue::iterator UnitAI::erase(Queue::const_iterator at)
{
    const Queue::iterator it = orders.erase(at, at); // the same place, writable
    if (it->get() == running)
        removedWhileRunning = std::move(*it);
    return orders.erase(it);
}

void UnitAI::setLocalOrder(std::unique_ptr<Order> order, bool clear)
{
    // Automation orders survive the clearing: a new order A before [B, automation] gives [A,
    // automation] with clear and [A, B, automation] without.
    if (clear)
        clearLocalOrders(false);
    orders.push_front(std::move(order));
}

// An order that is not queued gives the queue's size, so callers must compare before using the
// result.
unsigned UnitAI::indexOf(const Order* order) const { return unsigned(std::distance(orders.begin(), find(order))); }

void UnitAI::setOrder(std::unique_ptr<Order> order, bool clear) { setLocalOrder(std::move(order), clear); }

void UnitAI::insertBeforeAutomation(std::unique_ptr<Order> order) { insertLocalBeforeAutomation(std::move(order)); }

void UnitAI::insertLocalBeforeAutomation(std::unique_ptr<Order> order)
{
    // Without an automation order this is the end, and the order is appended.
    const auto at = std::find_if(orders.begin(), orders.end(), [](const auto& o) { return o->isAutomation(); });
    orders.insert(at, std::move(order));
}

void UnitAI::appendOrder(std::unique_ptr<Order> order) { appendLocalOrder(std::move(order)); }

void UnitAI::insertOrderBefore(std::unique_ptr<Order> order, const Order* before)
{
    // When `before` is not queued, find gives the end and the order goes last.
    orders.insert(find(before), std::move(order));
}

void UnitAI::removeOrdersOfType(unsigned type, bool includeAutomation)
{
    for (auto at = orders.cbegin(); at != orders.cend();) {
        const Order& o = **at;
        if (o.getType() == type && (includeAutomation || !o.isAutomation()))
            at = erase(at);
        else
            ++at;
    }
}

void UnitAI::clearOrders(bool all) { clearLocalOrders(all); }

void UnitAI::clearLocalOrders(bool all)
{
    for (auto at = orders.cbegin(); at != orders.cend();) {
        if (all || !(*at)->isAutomation())
            at = erase(at);
        else
            ++at;
    }
}

bool UnitAI::hasOrderAfter(const Order* order, bool includeAutomation) const
{
    auto at = find(order);
    if (at == orders.end())
        return false;
    return std::any_of(std::next(at), orders.cend(),
                       [includeAutomation](const auto& o) { return includeAutomation || !o->isAutomation(); });
}

namespace {
// The target's position is read at each call, so the destination follows a target that moves.
irr::core::vector3df destinationOf(const Order& order)
{
    if (const generic_object* target = order.getTargetObject())
        return target->getPosition();
    return order.getTargetPoint();
}
} // namespace

irr::core::vector3df UnitAI::getFinalDestination() const
{
    const auto last = std::find_if(orders.rbegin(), orders.rend(), [](const auto& o) { return o->hasDestination(); });
    return last == orders.rend() ? object->getPosition() : destinationOf(**last);
}

irr::core::vector3df UnitAI::getWaypoint(unsigned n) const
{
    for (const auto& o : orders) {
        if (!o->hasDestination())
            continue;
        // Only orders with a destination count: for [A, one without, B] and n = 1, A brings n to 0
        // and B is returned.
        if (n-- == 0)
            return destinationOf(*o);
    }
    return object->getPosition();
}

bool UnitAI::hasOrderOfType(unsigned type) const
{
    return std::any_of(orders.begin(), orders.end(), [type](const auto& o) { return o->getType() == type; });
}

bool UnitAI::hasOrder(const Order* order) const { return order && find(order) != orders.end(); }

void UnitAI::removeOrderAt(unsigned index)
{
    if (index < orders.size())
        erase(std::next(orders.cbegin(), long(index)));
}

void UnitAI::removeOrder(const Order* order)
{
    const auto at = find(order);
    if (at != orders.end())
        erase(at);
}

Order* UnitAI::getOrder(unsigned index) const
{
    return index < orders.size() ? std::next(orders.begin(), long(index))->get() : nullptr;
}

bool UnitAI::orbits() const
{
    const DesignSettings* settings = designSettings(design);
    return !settings || settings->orbits;
}

// tick's ratings and orbits read the stored design, so it must be renewed here or they keep
// judging by the former one.
void UnitAI::onDesignChanged(generic_object* changed)
{
    if (changed && changed->getKind() == kindHulled)
        design = unitDesign(changed);
}
