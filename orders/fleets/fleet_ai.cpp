// Fleets: making one, the commander's queue behind the fleet handler, and the copies of orders for the members.
#include "orders/fleet_ai.h"

#include <algorithm>

#include "empire/empire.h"
#include "orders/fleet_formation.h"
#include "orders/fleet_registry.h"
#include "orders/internal/order_kind_table.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/internal/unit_ai.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/object_lock_guard.h"
#include "universe/solar_system.h"

// Spreads one order over a fleet: the order itself enters the commander's queue, and members get
// their own copies when its kind calls for it. The setting, appending and before-automation calls
// meet in giveToFleet, which decides on copies before handing the order over. Clearing reaches the
// members too, while the other queue calls touch the commander's queue alone. The member list,
// name and formation are guarded by the fleet's lock, which is let go before a member is locked.
// create picks the synchronised kind in a network game and registers the fleet before returning
// it.
FleetAI* FleetAI::create(UnitAI* commanderQueue)
{
    const bool networked = networkLink->isServer() || networkLink->isClient();
    FleetAI* made = networked ? new SyncedFleetAI(commanderQueue) : new FleetAI(commanderQueue);
    registerFleet(made);
    return made;
}

FleetAI::FleetAI(UnitAI* commanderQueue) : FleetAI(commanderQueue, takeNextFleetID()) {}

FleetAI::FleetAI(UnitAI* commanderQueue, int fleetID)
    : ID(fleetID), commanderAI(commanderQueue), commander(commanderQueue ? commanderQueue->object : nullptr),
      formation(createFormation(FF_Wall))
{
    if (commanderAI) {
        commanderAI->grab();
        commanderAI->fleet = this;
        stance = commanderAI->stance;
        defending.store(commanderAI->hasOrderOfType(OrdT_Defend), std::memory_order_relaxed);
    }
    // The ship and its unit AI are counted separately, and the destructor gives back both
    // references.
    if (commander)
        commander->addRef();
    // No reference is taken on itself, as that would keep the count from ever reaching zero.
    fleet = this;
}

FleetAI::~FleetAI()
{
    for (generic_object* member : members)
        releaseObject(member);
    for (ObjectAI* handler : memberHandlers)
        handler->drop();
    if (commander)
        releaseObject(commander);
    if (commanderAI)
        commanderAI->drop();
}

void FleetAI::setOrder(std::unique_ptr<Order> order, bool clear)
{
    giveToFleet(std::move(order), clear ? QueueOp::setClearing : QueueOp::set);
}

void FleetAI::insertBeforeAutomation(std::unique_ptr<Order> order)
{
    giveToFleet(std::move(order), QueueOp::beforeAutomation);
}

void FleetAI::appendOrder(std::unique_ptr<Order> order) { giveToFleet(std::move(order), QueueOp::append); }

namespace {

// `op` is the number of a FleetAI::QueueOp, which is protected and cannot be named here. The cases
// follow the enum's order: 0 set, 1 setClearing, 2 append, anything else beforeAutomation.
// Reordering the enum without changing this switch would misdirect orders.
void giveByOp(ObjectAI& ai, std::unique_ptr<Order> order, int op)
{
    switch (op) {
    case 0: ai.setOrder(std::move(order), false); break;
    case 1: ai.setOrder(std::move(order), true); break;
    case 2: ai.appendOrder(std::move(order)); break;
    default: ai.insertBeforeAutomation(std::move(order)); break;
    }
}

// Looks at the direct parent only, so a member inside some other object, or with no parent, gets
// neither copies nor a clear.
bool inSystemOrGalaxy(const generic_object* object)
{
    const generic_object* parent = object->getParent();
    return parent && (parent->getKind() == kindSystem || parent->getKind() == kindGalaxy);
}

// Whether the order leads somewhere inside the system the commander is in.
bool staysInSystem(const Order& order, const generic_object& system)
{
    // A target counts as inside only when the system is its direct parent; one held by another
    // object there does not.
    if (const generic_object* target = order.getTargetObject())
        return target->getParent() == &system;
    const float reach = system.radius;
    // Compares squares, so no root is needed, and the rim counts as inside: with radius 100, a
    // point 100 away gives 10000 >= 10000.
    return reach * reach >= order.getTargetPoint().getDistanceFromSQ(system.getPosition());
}

} // namespace

void FleetAI::giveToFleet(std::unique_ptr<Order> order, QueueOp op)
{
    UnitAI* queue = commanderAI;
    // Without a commander's queue nobody gets the order, members included, and it is destroyed on
    // return.
    if (!queue || !order)
        return;
    const Order& given = *order;
    // The commander's queue owns the order; the copies are made from it before a tick can delete it, since the
    // caller holds the commander's lock or its system's.
    std::unique_ptr<Order> pattern = membersGetCopies(given) ? given.cloneFor(getCommander()) : nullptr;
    giveByOp(*queue, std::move(order), int(op));
    if (pattern)
        spreadCopies(*pattern, op);
}

// The kind's table row settles most cases at once. For a kind copied only to leave the system, the
// commander must be directly in a system, the order must lead out of it, and enemies of the
// commander's owner must be there. A commander without an owner spreads no copies of such a kind.
bool FleetAI::membersGetCopies(const Order& order) const
{
    // Kinds past the table (the client's placeholder) are copied as well.
    const OrderKindRow* kind = findOrderKind(order.getType());
    const FleetCopies copies = kind ? kind->fleet : FleetCopies::copied;
    if (copies != FleetCopies::copiedToLeaveSystem)
        return copies == FleetCopies::copied;
    // Inside a system the members follow in formation; they are given the trip only to leave past enemies.
    const generic_object* lead = getCommander();
    const generic_object* system = lead ? lead->getParent() : nullptr;
    // The cast to solarSystem below relies on this kind check.
    if (!system || system->getKind() != kindSystem || staysInSystem(order, *system))
        return false;
    return lead->getObjectOwner() && static_cast<const solarSystem*>(system)->hasEnemiesOf(lead->getObjectOwner());
}

void FleetAI::spreadCopies(const Order& pattern, QueueOp op)
{
    RWLockGuard hold(lock, false);
    // Goes by index and reads the size anew each round, because the list may change while the lock
    // is released.
    for (size_t i = 0; i < members.size(); ++i) {
        generic_object* member = members[i];
        if (!inSystemOrGalaxy(member))
            continue;
        std::unique_ptr<Order> copy = pattern.cloneFor(member);
        // A null copy ends the spread for the remaining members as well.
        if (!copy)
            break;
        // Taken while the list is still locked, this reference keeps the member alive through the
        // unlocked stretch. It is given back only after the member's own lock has been released.
        member->addRef();
        hold.release(); // never the fleet's lock while a member's is taken
        {
            ObjectLockGuard memberLock(*member); // giving an order allocates
            // Only a unit AI takes the copy; with another handler, or none, the copy is destroyed
            // at the end of the round.
            if (auto* unit = dynamic_cast<UnitAI*>(member->getAI()))
                giveByOp(*unit, std::move(copy), int(op));
        }
        releaseObject(member);
        hold.hold(lock, false);
    }
}

void FleetAI::clearOrders(bool all) { clearFleetOrders(all); }

void FleetAI::clearFleetOrders(bool all)
{
    if (commanderAI)
        commanderAI->clearOrders(all);
    RWLockGuard hold(lock, false);
    for (size_t i = 0; i < members.size(); ++i) {
        generic_object* member = members[i];
        if (!inSystemOrGalaxy(member))
            continue;
        // Lets the index follow departures. At i = 2 of 5 members, one leaving makes i 1, and the
        // loop's increment returns it to 2, where the next member now stands. The floor of -1
        // makes the increment land on 0. If the one that left stood further back, a member is
        // cleared twice rather than missed.
        const size_t sizeBefore = members.size();
        member->addRef();
        hold.release();
        {
            ObjectLockGuard memberLock(*member);
            // Calling this fleet's own clearOrders from here would start the whole round again,
            // without end.
            if (ObjectAI* ai = member->getAI(); ai && ai != this)
                ai->clearOrders(all);
        }
        releaseObject(member);
        hold.hold(lock, false);
        // Members that left meanwhile shift the rest: move the index by the change so that none is skipped.
        i = size_t(std::max<ptrdiff_t>(-1, ptrdiff_t(i) + ptrdiff_t(members.size()) - ptrdiff_t(sizeBefore)));
    }
}

// The position is given by an order in the commander's queue; members hold separate copies, so the
// pointer would mean nothing in theirs.
void FleetAI::insertOrderBefore(std::unique_ptr<Order> order, const Order* before)
{
    if (commanderAI)
        commanderAI->insertOrderBefore(std::move(order), before);
}

// Copies already handed to members stay in their queues.
void FleetAI::removeOrdersOfType(unsigned type, bool includeAutomation)
{
    if (commanderAI)
        commanderAI->removeOrdersOfType(type, includeAutomation);
}

bool FleetAI::hasOrderAfter(const Order* order, bool includeAutomation) const
{
    return commanderAI && commanderAI->hasOrderAfter(order, includeAutomation);
}

irr::core::vector3df FleetAI::getFinalDestination() const
{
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

float FleetAI::rateTarget(const generic_object* target) const
{
    return commanderAI ? commanderAI->rateTarget(target) : 1.f;
}

bool FleetAI::orbits() const { return !commanderAI || commanderAI->orbits(); }

void FleetAI::onDesignChanged(generic_object* object)
{
    if (commanderAI)
        commanderAI->onDesignChanged(object);
}

generic_object* FleetAI::getCommander() const
{
    if (commander)
        return commander;
    return commanderAI ? commanderAI->object : nullptr;
}

void FleetAI::setName(const std::wstring& newName) { setNameHere(newName); }

// The non-virtual half of setName, so a derived fleet that overrides setName can still apply the
// change locally.
void FleetAI::setNameHere(const std::wstring& newName)
{
    RWLockGuard hold(lock, true);
    name = newName;
}

std::wstring FleetAI::getName() const
{
    RWLockGuard hold(lock, false);
    // The copy is made under the lock, so a later rename does not affect the caller's string.
    return name;
}

void FleetAI::set_stayInFormation(bool value) { stayInFormation = value; }

void FleetAI::setFormationObject(std::unique_ptr<fleet_formation> replacement)
{
    RWLockGuard hold(lock, true);
    formation = std::move(replacement);
}

int FleetAI::getFormationType() const
{
    RWLockGuard hold(lock, false);
    return formation ? formation->getType() : FF_Wall;
}

void FleetAI::setFormationType(int type) { setFormationTypeHere(type); }

void FleetAI::setFormationTypeHere(int type)
{
    // One exclusive hold covers both the comparison and the replacement, so the formation cannot
    // change between them.
    RWLockGuard hold(lock, true);
    if (!formation || formation->getType() != type)
        formation = createFormation(type);
}

generic_object* FleetAI::getMember(unsigned index) const
{
    RWLockGuard hold(lock, false);
    return index < members.size() ? members[index] : nullptr;
}

unsigned FleetAI::getMemberCount() const
{
    RWLockGuard hold(lock, false);
    return unsigned(members.size());
}

float FleetAI::getStrength() const
{
    RWLockGuard hold(lock, false);
    return strength;
}

bool FleetAI::memberSlotOffset(const ObjectAI& member, irr::core::vector3df& offset) const
{
    RWLockGuard hold(lock, false);
    // Without a formation the result is false and `offset` keeps the value the caller gave it.
    return formation && formation->offsetOf(member.memberIndex, facing, offset);
}

irr::core::vector3df FleetAI::getFacing() const
{
    RWLockGuard hold(lock, false);
    // Copied under the lock, so the three components belong to the same moment even while a tick
    // rewrites them.
    return facing;
}

irr::core::vector3df FleetAI::getLastDestination() const
{
    RWLockGuard hold(lock, false);
    return lastDestination;
}
