// The action list's orders to the selection: attack, move, guard, dock, retrofit, scuttle, clearing and the
// automation orders. Main thread; each object is changed under its own lock. Shift queues behind the unit's orders.
#include <memory>
#include <unordered_set>
#include <vector>

#include "controls/internal/action_callbacks.h"
#include "controls/internal/action_pickers.h"
#include "controls/internal/move_to_point.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "orders/fleet_ai.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/autoretrofit_order.h"
#include "orders/kinds/colonize_order.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "orders/object_ai.h"
#include "orders/order_selection.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"
#include "universe/mover.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"

namespace {

// Turns a chosen menu action into orders in the units' handlers. Most actions ignore the object
// they are passed and walk the selection instead, locking each object and giving it a new order of
// its own. Move orders go through giveGotoOrders, which has to see the whole selection first. The
// assault works on the children of a system, defending and colonising on the passed object alone.
// Modifier keys are read when the action runs, not when the menu opened.
bool ownedByPlayer(const generic_object* object)
{
    const empire* player = getPlayerEmpire();
    // Without the test of player, an unowned object would match a missing player, null to null.
    return object && player && object->getOwner() == player;
}

// With `queue` appended behind everything, else replacing the unit's ordinary orders.
void give(ObjectAI& ai, std::unique_ptr<Order> order, bool queue)
{
    if (queue)
        ai.appendOrder(std::move(order));
    else
        ai.setOrder(std::move(order), true);
}

// Each selected own object that is not the target and has a handler, under its lock.
template <class Make>
void orderSelectionOnTarget(generic_object* target, bool queue, Make make)
{
    orderSelection->forEachSelected([&](generic_object* object) {
        if (!ownedByPlayer(object) || object == target)
            return;
        ObjectLockGuard hold(*object);
        // make runs once for each unit because a handler takes over the order it is given; one
        // order could not be shared.
        if (ObjectAI* ai = object->getAI())
            give(*ai, make(object), queue);
    });
}

// A missing mover fails here, while bit 1 of the menu's object test lets it through, so this is
// the stricter test.
bool freeFlying(const generic_object* object)
{
    const MoveHandler* mover = object->getMover();
    return mover && mover->getKind() == MoveHandler::freeFlightKind;
}

// Move orders for the selection once it was seen whole: a fleet's commander moves its members, so selected
// members of selected commanders get no order of their own.
void giveGotoOrders(generic_object* target, bool queue, bool systemTarget)
{
    // The references keep the objects alive across both passes, since no lock is held between
    // them. They are given back in the last loop, so no return may be added before it.
    std::vector<generic_object*> collected;
    orderSelection->forEachSelected([&](generic_object* object) {
        if (object) {
            object->addRef();
            collected.push_back(object);
        }
    });
    // This pass must finish before orders are given: a member can stand before its commander in
    // the selection.
    std::unordered_set<const FleetAI*> commanded;
    for (generic_object* object : collected)
        if (const FleetAI* fleet = asFleet(object->getAI()))
            commanded.insert(fleet);
    // With a radius of 1000 a system target gives a reach of 900, another target 1000.
    const float reach = systemTarget ? 0.9f * target->radius : target->radius;
    for (generic_object* object : collected) {
        ObjectAI* ai = object->getAI();
        // True for a member whose commander is also selected, not for the commander. With
        // commander A and member B selected only A gets the order; with B alone, B gets its own.
        const bool ledAlong = ai && !asFleet(ai) && ai->fleet && commanded.count(ai->fleet);
        if (!ledAlong && ownedByPlayer(object) && object != target && freeFlying(object) && ai) {
            ObjectLockGuard hold(*object);
            give(*ai, std::make_unique<goto_order>(target, reach, true), queue);
        }
    }
    for (generic_object* object : collected)
        releaseObject(object);
}

// Shift appends, Control puts it before the automation orders, else it goes after the ordinary orders.
void giveOwnOrder(generic_object* object, std::unique_ptr<Order> order)
{
    ObjectAI* ai = object ? object->getAI() : nullptr;
    if (!ai)
        return;
    // Shift is tested first, so with both keys down the order is appended. No lock is taken here:
    // CGUIObjSelfAction::run holds the object's for the whole action.
    if (shiftHeld())
        ai->appendOrder(std::move(order));
    else if (ctrlHeld())
        ai->insertBeforeAutomation(std::move(order));
    else
        ai->setOrder(std::move(order), false);
}

template <class Act>
void forEachSelectedUnit(Act act)
{
    orderSelection->forEachSelected([&](generic_object* object) {
        if (!object)
            return;
        ObjectLockGuard hold(*object);
        act(object);
    });
}

bool hasDockTargets(const generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && (design->settings.dockMobile || design->settings.dockPlanets || design->settings.dockImmobile);
}

void autoDock(bool once)
{
    forEachSelectedUnit([once](generic_object* object) {
        ObjectAI* ai = object->getAI();
        if (!ai || !hasDockTargets(object))
            return;
        // Both auto-dock items come here, so the old order is taken out first; otherwise choosing
        // once and then repeat could leave two of them in the handler.
        ai->removeOrdersOfType(OrdT_AutoDock, true);
        ai->setOrder(std::make_unique<autodock_order>(500, once), false);
    });
}

} // namespace

// Narrower than the box selection's military test, which takes any role code above 4: code 7
// passes there and not here. No design gives false.
bool isWarshipDesign(const generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && (design->roleCode == 5 || design->roleCode == 6);
}

void actionAttack(generic_object*, generic_object* target)
{
    if (!target)
        return;
    if (target->getKind() == kindSystem) {
        giveGotoOrders(target, shiftHeld(), true);
        return;
    }
    const bool force = ctrlHeld();
    orderSelection->forEachSelected([&](generic_object* object) {
        if (!ownedByPlayer(object))
            return;
        ObjectLockGuard hold(*object);
        if (ObjectAI* ai = object->getAI())
            give(*ai, std::make_unique<attack_order>(force, target, false), shiftHeld());
    });
}

void actionMoveTo(generic_object*, generic_object* target)
{
    if (target)
        giveGotoOrders(target, shiftHeld(), target->getKind() == kindSystem);
}

void actionMoveToSystem(generic_object*, generic_object* target)
{
    // A target inside a system sends the units to that system, not to the target. If its parent is
    // not a system, nothing is ordered.
    generic_object* destination = systemOf(target);
    if (destination)
        giveGotoOrders(destination, shiftHeld(), true);
}

void actionGuard(generic_object*, generic_object* target)
{
    orderSelectionOnTarget(target, shiftHeld(),
                           [target](generic_object* unit) { return std::make_unique<guard_order>(target, unit); });
}

void actionTransfer(generic_object* object, generic_object* target) { openCargoTransferDialog(object, target); }

void actionRetrofit(generic_object*, generic_object* target)
{
    orderSelectionOnTarget(target, shiftHeld(),
                           [target](generic_object*) { return std::make_unique<retrofit_order>(target); });
}

void actionScuttle(generic_object*, generic_object* target)
{
    orderSelectionOnTarget(target, shiftHeld(),
                           [target](generic_object*) { return std::make_unique<scuttle_order>(target); });
}

void actionDock(generic_object*, generic_object* target)
{
    orderSelection->forEachSelected([&](generic_object* object) {
        if (!ownedByPlayer(object) || object == target)
            return;
        ObjectLockGuard hold(*object);
        if (ObjectAI* ai = object->getAI()) {
            // Standing auto-dock orders are removed with Shift as well, so the queued dock order
            // does not stand behind one.
            ai->removeOrdersOfType(OrdT_AutoDock, true);
            give(*ai, std::make_unique<dock_order>(target), shiftHeld());
        }
    });
}

// Defending warships of the player in the object's system move on to the target system.
void actionAssault(generic_object* object, generic_object* target)
{
    if (!object || !target || object->getKind() != kindSystem)
        return;
    const float product = 0.9f * target->radius;
    const float reach = product < 0 ? target->radius : product;
    for (generic_object* child : object->getChildren()) {
        if (!child || child->getKind() != kindHulled || !ownedByPlayer(child))
            continue;
        // A ship without a design passes; one whose design is known must be a warship.
        if (unitDesign(child) && !isWarshipDesign(child))
            continue;
        ObjectAI* ai = child->getAI();
        // The defend order is what picks a ship for the assault. CGUIObjTargAction::run holds one
        // guard over this loop, so ships are not locked singly.
        if (ai && ai->hasOrderOfType(OrdT_Defend))
            ai->setOrder(std::make_unique<goto_order>(target, reach, false), false);
    }
}

void actionClearOrders(generic_object*)
{
    const bool all = ctrlHeld();
    forEachSelectedUnit([all](generic_object* object) {
        if (!ownedByPlayer(object))
            return;
        if (ObjectAI* ai = object->getAI())
            ai->clearOrders(all);
        // Clearing the orders alone could leave the old destination standing; set to its own
        // position, the object has nowhere left to fly. This is done even without a handler.
        object->setDestination(object->getPosition());
        ceaseFire(object);
    });
}

void actionRetrofitOnce(generic_object*)
{
    forEachSelectedUnit([](generic_object* object) {
        if (ObjectAI* ai = object->getAI())
            ai->setOrder(std::make_unique<autoretrofit_order>(true), false);
    });
}

void actionAutoDockOnce(generic_object*) { autoDock(true); }
void actionAutoDockRepeat(generic_object*) { autoDock(false); }

// This and colonising use the passed object and leave the rest of the selection alone. The order
// is built first and destroyed unused when there is no handler.
void actionDefendSystem(generic_object* object) { giveOwnOrder(object, std::make_unique<defend_order>()); }
void actionColonize(generic_object* object) { giveOwnOrder(object, std::make_unique<colonize_order>()); }

void actionAutomation(generic_object*)
{
    forEachSelectedUnit([](generic_object* object) {
        const hull_list* design = unitDesign(object);
        if (ownedByPlayer(object) && design && object->getAI())
            giveDefaultOrders(*design, object->getAI());
    });
}
