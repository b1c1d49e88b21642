// Fleets: the commander's queue behind the fleet handler, members and formation.
#include "orders/fleet_ai.h"

#include <algorithm>

#include "orders/fleet_formation.h"
#include "orders/unit_ai.h"
#include "universe/generic_object.h"

// Puts a fleet in front of its commander's unit AI: orders, queries and ticks go to that queue, so
// the fleet keeps no order list of its own. The forwarding methods check commanderAI first and,
// without one, do nothing or give a fixed answer. The constructor takes a reference on the unit AI
// and points its `fleet` here, and the destructor gives the reference back. Members and formation
// are kept by the fleet itself.
FleetAI::FleetAI(UnitAI* commanderQueue)
    : commanderAI(commanderQueue), commander(commanderQueue ? commanderQueue->object : nullptr),
      formation(createFormation(FF_Wall))
{
    if (commanderAI) {
        commanderAI->grab();
        commanderAI->fleet = this;
        stance = commanderAI->stance;
    }
    // Being its own fleet lets code read `fleet` from a commander's handler just as from a
    // member's.
    fleet = this;
}

FleetAI::~FleetAI()
{
    if (commanderAI)
        commanderAI->drop();
}

void FleetAI::setOrder(std::unique_ptr<Order> order, bool clear)
{
    // Ownership moves on to the queue; without one, the order is destroyed when the call returns.
    if (commanderAI)
        commanderAI->setOrder(std::move(order), clear);
}

void FleetAI::insertBeforeAutomation(std::unique_ptr<Order> order)
{
    if (commanderAI)
        commanderAI->insertBeforeAutomation(std::move(order));
}

void FleetAI::appendOrder(std::unique_ptr<Order> order)
{
    if (commanderAI)
        commanderAI->appendOrder(std::move(order));
}

void FleetAI::insertOrderBefore(std::unique_ptr<Order> order, const Order* before)
{
    if (commanderAI)
        commanderAI->insertOrderBefore(std::move(order), before);
}

void FleetAI::removeOrdersOfType(unsigned type, bool includeAutomation)
{
    if (commanderAI)
        commanderAI->removeOrdersOfType(type, includeAutomation);
}

void FleetAI::clearOrders(bool all)
{
    if (commanderAI)
        commanderAI->clearOrders(all);
}

bool FleetAI::hasOrderAfter(const Order* order, bool includeAutomation) const
{
    return commanderAI && commanderAI->hasOrderAfter(order, includeAutomation);
}

irr::core::vector3df FleetAI::getFinalDestination() const
{
    // Without a queue this is the origin, which a caller cannot tell from a real destination
    // there.
    return commanderAI ? commanderAI->getFinalDestination() : irr::core::vector3df();
}

irr::core::vector3df FleetAI::getWaypoint(unsigned n) const
{
    return commanderAI ? commanderAI->getWaypoint(n) : irr::core::vector3df();
}

bool FleetAI::hasOrderOfType(unsigned type) const { return commanderAI && commanderAI->hasOrderOfType(type); }

bool FleetAI::hasOrder(const Order* order) const { return commanderAI && commanderAI->hasOrder(order); }

void FleetAI::removeOrderAt(unsigned index)
{
    if (commanderAI)
        commanderAI->removeOrderAt(index);
}

void FleetAI::removeOrder(const Order* order)
{
    if (commanderAI)
        commanderAI->removeOrder(order);
}

unsigned FleetAI::getOrderCount() const { return commanderAI ? commanderAI->getOrderCount() : 0; }

Order* FleetAI::getOrder(unsigned index) const { return commanderAI ? commanderAI->getOrder(index) : nullptr; }

void FleetAI::tick(float dt)
{
    if (commanderAI)
        commanderAI->tick(dt);
}

float FleetAI::rateTarget(const generic_object* target) const
{
    return commanderAI ? commanderAI->rateTarget(target) : 1.f;
}

// Without a queue the answer is true, unlike the other yes/no queries here, which then say false.
bool FleetAI::orbits() const { return !commanderAI || commanderAI->orbits(); }

void FleetAI::onDesignChanged(generic_object* object)
{
    if (commanderAI)
        commanderAI->onDesignChanged(object);
}

generic_object* FleetAI::getCommander() const
{
    // The field wins, but clearing it does not by itself make the result null: the object of the
    // unit AI still answers.
    if (commander)
        return commander;
    return commanderAI ? commanderAI->object : nullptr;
}

void FleetAI::setFormationObject(std::unique_ptr<fleet_formation> replacement) { formation = std::move(replacement); }

int FleetAI::getFormationType() const { return formation ? formation->getType() : FF_Wall; }

void FleetAI::setFormationType(int type)
{
    // Asking for the type already in use keeps the present formation object and whatever layout it
    // holds.
    if (!formation || formation->getType() != type)
        formation = createFormation(type);
}

void FleetAI::removeMember(generic_object* object)
{
    members.erase(std::remove(members.begin(), members.end(), object), members.end());
    // The link is cleared only if it still points here, so an object that has moved to another
    // fleet keeps its new one.
    if (object->getAI() && object->getAI()->fleet == this)
        object->getAI()->fleet = nullptr;
    if (commander == object)
        commander = nullptr;
}

void FleetAI::disband()
{
    // The loop runs over a copy because removeMember erases from `members`, which would invalidate
    // the iterators.
    for (generic_object* member : std::vector<generic_object*>(members))
        removeMember(member);
    commander = nullptr;
}
