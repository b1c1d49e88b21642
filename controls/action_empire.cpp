// The action list's actions beyond orders: rally points, supplies, colonisation marks, selecting by system, fleets
// and undocking. Main thread; on a network client the changes of shared state go to the host as requests.
#include <set>
#include <stdexcept>

#include "controls/internal/action_callbacks.h"
#include "controls/internal/action_hooks.h"
#include "controls/internal/action_pickers.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_commands.h"
#include "empire/empire_registry.h"
#include "empire/resources.h"
#include "orders/fleet_ai.h"
#include "orders/form_new_fleet.h"
#include "orders/object_ai.h"
#include "orders/order_selection.h"
#include "orders/unit_ships.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "script_universe/object_commands.h"
#include "script_universe/queue_commands.h"
#include "universe/docking.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"
#include "orders/construction/constructible.h"
#include "universe/order_link.h"
#include "universe/solar_system.h"

namespace {

// Carries out the list's actions that are not ordinary orders, mostly by walking the selection and
// submitting one command for each object concerned. Objects are named by UID in the submitted
// commands, while fleet changes and selection act directly on the live objects. Helpers hold or
// lock an object before they read its children or handler. This test of ownership is shared by the
// rally, fleet creation and undocking actions, and it refuses a null object or a missing player
// empire, so its callers can pass either.
bool ownedByPlayer(const generic_object* object)
{
    const empire* player = getPlayerEmpire();
    return object && player && object->getOwner() == player;
}

// One planet, ship or station of the player gets the rally point.
void setRallyOn(generic_object* object, generic_object* rally)
{
    // Without a rally object the command carries 0 in place of a UID, which is how actionDeRally
    // clears the point through the same path.
    if (ownedByPlayer(object))
        submit(RallyPointCommand(object->getUID(), rally ? rally->getUID() : 0));
}

// A planet or hulled object takes the rally point itself, while a system passes it on to the
// player's planets in it and leaves its ships alone. Other kinds are ignored.
void setRallyPoint(generic_object* object, generic_object* rally)
{
    heldPointer hold(object);
    if (!object || !object->isValid())
        return;
    const int kind = object->getKind();
    if (kind == kindPlanet || kind == kindHulled) {
        setRallyOn(object, rally);
        return;
    }
    if (kind != kindSystem)
        return;
    ObjectLockGuard locked(*object);
    // The loop runs over a copy of the child list, so a change to the list while commands are
    // submitted cannot upset the iteration.
    for (generic_object* child : std::vector<generic_object*>(object->getChildren()))
        if (child && child->isValid() && child->getKind() == kindPlanet)
            setRallyOn(child, rally);
}

void queueSupplies(empire& player, generic_object* object, const std::wstring& resource)
{
    try {
        // Holding Ctrl turns the command's last argument to false; without it the argument is
        // true.
        player.addCommand(new GiveSuppliesCommand(object, resource, !ctrlHeld()));
    } catch (const std::exception&) {
        // the object went meanwhile: nothing to supply
    }
}

// The system's unowned planets that no colony ship of the player's claimed get the player's colonisation mark, one
// command per planet.
void markSystemForColonisation(generic_object* system)
{
    empire* player = getPlayerEmpire();
    if (!system || !player)
        return;
    heldPointer hold(system);
    ObjectLockGuard locked(*system);
    for (generic_object* child : std::vector<generic_object*>(system->getChildren())) {
        // A null child gives a null owner here and is then skipped by the first test below. An
        // owner that is no longer valid counts as none, so its planet can still be marked.
        const empire* owner = child ? child->getOwner() : nullptr;
        if (!child || child->getKind() != kindPlanet || (owner && owner->isValid()) || player->isClaimed(child))
            continue;
        submit(ColonizeMarkCommand(*player, child->getUID(), true));
    }
}

// Selects the player's ships of the object's system that the test accepts.
template <class Test>
void selectInSystem(generic_object* object, Test accepts)
{
    generic_object* system = systemOf(object);
    empire* player = getPlayerEmpire();
    if (!system || !player)
        return;
    ObjectLockGuard hold(*system);
    // The modifiers are read once, so the whole pass either replaces the selection or works on the
    // existing one, even if a key is released midway.
    const bool modifier = shiftHeld() || ctrlHeld() || altHeld();
    SelectionLockGuard selecting;
    // Without a modifier the old selection is cleared first and each accepted ship is then added.
    // With one, the old selection stays and selectWithModifiers decides for each ship.
    if (!modifier)
        selectOnly(nullptr);
    for (generic_object* child : system->getChildren()) {
        if (!child || child->getOwner() != player || child->getKind() != kindHulled || !accepts(child))
            continue;
        if (graphicsObject* g = sceneGraphics(child->getGraphics()))
            modifier ? selectWithModifiers(g) : addToSelection(g);
    }
}

// Role codes 0, 1 and 4 pass. An object without a design is refused.
bool civilianDesign(const generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && (design->roleCode == 0 || design->roleCode == 1 || design->roleCode == 4);
}

} // namespace

void actionRally(generic_object*, generic_object* target)
{
    orderSelection->forEachSelected([target](generic_object* object) { setRallyPoint(object, target); });
}

void actionDeRally(generic_object*)
{
    orderSelection->forEachSelected([](generic_object* object) { setRallyPoint(object, nullptr); });
}

void actionSupply(generic_object* object)
{
    empire* player = getPlayerEmpire();
    if (!object || !player || !object->isValid())
        return;
    const auto& queue = object->getBuildQueue();
    // Only the entry at the front of the build queue is supplied. A cost of 100 with 40 paid is
    // still open and is requested if its resource can be transferred; one with 100 paid is passed
    // over.
    if (!queue.empty())
        for (const ItemCost& cost : queue.front()->costs)
            if (cost.value - cost.paid > 0 && getResourceDescriptor(cost.resource)->canTransfer)
                queueSupplies(*player, object, cost.resource);
    // An object may lack either state, which findState reports as null. Fuel at 30 of 50 is
    // requested, while 50 of 50 is not.
    for (const wchar_t* name : {L"Fuel", L"Ammo"})
        if (const State* state = object->findState(name); state && state->max > state->val)
            queueSupplies(*player, object, name);
}

void actionAutoColonizeSystem(generic_object* object)
{
    // The set reduces the selection to its distinct systems, so five selected planets of one
    // system lead to one pass over it rather than five.
    std::set<generic_object*> systems;
    orderSelection->forEachSelected([&](generic_object* selected) {
        if (generic_object* system = systemOf(selected))
            systems.insert(system);
    });
    for (generic_object* system : systems)
        markSystemForColonisation(system);
    markSystemForColonisation(systemOf(object));
}

void actionManageQueue(generic_object* object) { callActionHook(hookManageQueue, object); }

void actionSelectSystem(generic_object* object)
{
    generic_object* system = systemOf(object);
    // A system without scene graphics cannot be selected, and the present selection is then left
    // as it is.
    graphicsObject* g = system ? sceneGraphics(system->getGraphics()) : nullptr;
    if (!g)
        return;
    if (shiftHeld() || ctrlHeld() || altHeld())
        selectWithModifiers(g);
    else
        selectOnly(g);
}

// Both selections share the walk through the system and differ only in the test passed to it.
void actionSelectCombat(generic_object* object) { selectInSystem(object, isWarshipDesign); }
void actionSelectCivilian(generic_object* object) { selectInSystem(object, civilianDesign); }

void actionCreateFleet(generic_object*)
{
    formNewFleet former; // forms the fleet (or sends the client's request) when it goes
    // Objects of other empires in the selection are left out before the fleet is formed.
    orderSelection->forEachSelected([&former](generic_object* object) {
        if (ownedByPlayer(object))
            former.act(object);
    });
}

void actionResign(generic_object* object)
{
    // An object without a handler, or whose handler belongs to no fleet, falls through without
    // effect.
    ObjectAI* ai = object ? object->getAI() : nullptr;
    if (FleetAI* fleet = ai ? ai->fleet : nullptr) {
        fleet->grab(); // handing over command may free the fleet before the call returns
        fleet->giveUpCommand();
        fleet->drop();
    }
}

void actionLeaveFleet(generic_object*)
{
    orderSelection->forEachSelected([](generic_object* object) {
        if (!object)
            return;
        ObjectLockGuard hold(*object);
        ObjectAI* ai = object->getAI();
        // A commander's handler is the fleet itself, so the last test keeps the commander from
        // being removed as a member of its own fleet. Command is given up through actionResign or
        // actionDisbandFleet.
        if (ai && ai->fleet && ai->fleet != ai)
            ai->fleet->removeMember(object);
    });
}

void actionDisbandFleet(generic_object* object)
{
    ObjectAI* ai = object ? object->getAI() : nullptr;
    if (FleetAI* fleet = ai ? ai->fleet : nullptr) {
        // The extra reference keeps the fleet alive until drop, as disbanding may release the
        // others.
        fleet->grab();
        fleet->disband(); // every member leaves and the commander gets its own handler back
        fleet->drop();
    }
}

// Also called by the undock sub-menu for each selected object, whatever it is. Null objects and
// those of other empires are dropped here, so callers need not filter.
void giveUnDockOrder(generic_object* carrier)
{
    heldPointer hold(carrier);
    if (ownedByPlayer(carrier))
        submit(UndockAllCommand(carrier->getUID(), true)); // a network client's replica waits for the host
}
