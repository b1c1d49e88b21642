// The action list's sub-menus of fleets and governors: join a fleet, select a fleet's commander and set a planet's
// governor. Main thread; fleets and build lists are read under their empire locks.
#include <irrlicht/irrlicht.h>

#include "controls/internal/action_submenus.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "foundation/rwlock.h"
#include "orders/fleet_ai.h"
#include "orders/object_ai.h"
#include "orders/order_selection.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "script_universe/queue_commands.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"

using namespace irr;

namespace {

// Offers the player's fleets and governor build lists as sub-menus and applies the item picked.
// Each addItems writes an id or a text into its items, and the matching choose uses it to look the
// fleet or list up again instead of keeping a pointer while the menu is open. Fleets are looked up
// under the empire's fleet lock and referenced before it is released, so that the work on ships
// and selection happens outside it. This helper gives null when the object, its handler or the
// fleet is absent.
FleetAI* fleetOfHandler(const generic_object* object)
{
    const ObjectAI* ai = object ? object->getAI() : nullptr;
    return ai ? ai->fleet : nullptr;
}

} // namespace

// --- join a fleet ---

void CGUIJoinFleet::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    if (!target || !player || target->getOwner() != player || !target->getAI())
        return;
    heldObject.release();
    RWLockGuard hold(player->memberLock(lockFleets), false);
    const unsigned count = player->getFleetCount();
    const FleetAI* own = fleetOfHandler(target);
    // With one fleet in the empire and the target already in it, there is nothing left to join.
    if (count == 0 || (own && count == 1))
        return;
    gui::IGUIContextMenu* subMenu = openSubMenu(menu, translate(L"#RM_JoinFleet"), target);
    if (!subMenu)
        return;
    // The id is the fleet's position in the empire's list, not in the menu. With three fleets and
    // the target in the second, the items carry ids 0 and 2.
    for (unsigned i = 0; i < count; ++i)
        if (FleetAI* fleet = player->getFleet(i); fleet && fleet != own)
            addSubItem(*subMenu, fleet->getName(), int(i));
}

void CGUIJoinFleet::choose(gui::IGUIContextMenu& subMenu, int item)
{
    generic_object* object = held();
    empire* owner = object ? object->getOwner() : nullptr;
    const s32 position = subMenu.getItemCommandId(u32(item));
    if (!owner || position < 0)
        return;
    FleetAI* fleet = nullptr;
    {
        RWLockGuard hold(owner->memberLock(lockFleets), false);
        fleet = owner->getFleet(unsigned(position));
        // The reference is taken while the lock still protects the lookup; after that the fleet
        // could otherwise be freed before the ships are added.
        if (fleet)
            fleet->grab();
    }
    if (!fleet)
        return;
    orderSelection->forEachSelected([fleet, owner](generic_object* selected) {
        if (!selected)
            return;
        ObjectLockGuard hold(*selected);
        ObjectAI* ai = selected->getAI();
        // Skipped are objects of another owner, those without a handler, and the fleet's own
        // commander, whose handler is the fleet itself.
        if (selected->getOwner() != owner || !ai || ai == fleet)
            return;
        if (ai->fleet == fleet)
            return;
        // A ship leaves its old fleet before it enters the new one, so it is not listed in two at
        // once.
        if (ai->fleet)
            ai->fleet->removeMember(selected);
        fleet->addMember(selected);
    });
    // Gives back the reference taken during the lookup, once the whole selection has been handled.
    fleet->drop();
}

// --- select a fleet ---

void CGUISelectFleet::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    if (!target || !player || target->getKind() != kindPlanet || target->getOwner() != player || !target->getAI())
        return;
    RWLockGuard hold(player->memberLock(lockFleets), false);
    const unsigned count = player->getFleetCount();
    if (count == 0)
        return;
    // No target is handed over here, because choose needs only the player's empire and the item's
    // text.
    gui::IGUIContextMenu* subMenu = openSubMenu(menu, translate(L"#RM_SelectFleet"), nullptr);
    if (!subMenu)
        return;
    for (unsigned i = 0; i < count; ++i)
        if (FleetAI* fleet = player->getFleet(i))
            addSubItem(*subMenu, fleet->getName(), int(i));
}

void CGUISelectFleet::choose(gui::IGUIContextMenu& subMenu, int item)
{
    empire* player = getPlayerEmpire();
    // The item's text is the fleet's name as addItems wrote it, and the fleet is found again by
    // that name.
    const wchar_t* text = subMenu.getItemText(u32(item));
    if (!player || !text)
        return;
    generic_object* commander = nullptr;
    {
        RWLockGuard hold(player->memberLock(lockFleets), false);
        FleetAI* fleet = player->findFleet(text);
        commander = fleet ? fleet->getCommander() : nullptr;
        // The commander must outlive the fleet lock, so it is referenced here and released after
        // the selection is done.
        if (commander)
            commander->addRef();
    }
    if (!commander)
        return;
    {
        ObjectLockGuard hold(*commander);
        if (graphicsObject* g = sceneGraphics(commander->getGraphics())) {
            if (shiftHeld() || ctrlHeld())
                selectWithModifiers(g);
            else
                selectOnly(g);
        }
    }
    releaseObject(commander);
}

// --- a planet's governor ---

void CGUISetGovernor::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    heldObject.release();
    if (!target || !player || target->getKind() != kindPlanet || target->getOwner() != player)
        return;
    const unsigned lists = player->getBuildListCount();
    if (lists == 0)
        return;
    auto* planet = static_cast<objHabitation*>(target);
    gui::IGUIContextMenu* subMenu = openSubMenu(menu, translate(L"#RM_Governor"), target);
    if (!subMenu)
        return;
    // The switch has id -2 to stay clear of the build lists, whose ids count from 0. Its tick
    // shows whether the governor is on now.
    addSubItem(*subMenu, translate(L"#RM_Enabled"), -2, planet->usesGovernor());
    subMenu->addSeparator();
    const std::wstring* type = planet->getGovernorType();
    for (unsigned i = 0; i < lists; ++i) {
        const std::wstring name = player->getBuildListName(i);
        // The list that matches the planet's governor type is ticked. A planet without a type is
        // compared as an empty name.
        addSubItem(*subMenu, translate(L"#PG_" + name), int(i), name == (type ? *type : std::wstring()));
    }
}

void CGUISetGovernor::choose(gui::IGUIContextMenu& subMenu, int item)
{
    generic_object* object = held();
    empire* player = getPlayerEmpire();
    if (!object || object->getKind() != kindPlanet || !player)
        return;
    auto* planet = static_cast<objHabitation*>(object);
    const s32 id = subMenu.getItemCommandId(u32(item));
    ObjectLockGuard hold(*planet);
    // The planet may have been lost while the menu was open, so the owner is tested again under
    // its lock.
    if (planet->getOwner() != player)
        return;
    if (id == -2) {
        // The new state is the opposite of the planet's state at the moment of choice, not of the
        // tick drawn earlier.
        submit(UseGovernorCommand(planet->getUID(), !planet->usesGovernor()));
        return;
    }
    // The number of build lists is read again, as it may have shrunk since the menu was built.
    if (id < 0 || unsigned(id) >= player->getBuildListCount())
        return;
    submit(GovernorTypeCommand(planet->getUID(), player->getBuildListName(unsigned(id))));
    // Picking a list also switches the governor on. The type is submitted first, so the request to
    // enable it follows the one that sets what it builds.
    submit(UseGovernorCommand(planet->getUID(), true));
}
