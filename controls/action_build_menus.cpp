// The sub-menu pattern of the action list, and its two building sub-menus: ships of a design (on a yard, or spread
// over the player's planets of a system) and planet structures. Main thread.
#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "app/gui_event_type.h"
#include "controls/internal/action_hooks.h"
#include "controls/internal/action_submenus.h"
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "foundation/rwlock.h"
#include "script_universe/queue_commands.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"

using namespace irr;

// --- the pattern ---

CGUISubMenuPicker::~CGUISubMenuPicker() { eraseGuiCallback(menuId); }

// Appends an item with an empty sub-menu to the action menu, which ensureActionMenu may first have
// to supply through the reference. On success the sub-menu's events are routed to this picker and
// the object is held until OnEvent or a later addItems lets it go. On null, neither the callback
// nor the held object has been touched, so callers can simply return.
gui::IGUIContextMenu* CGUISubMenuPicker::openSubMenu(gui::IGUIContextMenu*& menu, const std::wstring& text,
                                                     generic_object* object)
{
    ensureActionMenu(menu);
    if (!menu)
        return nullptr;
    const u32 index = menu->addItem(text.c_str(), -1, true, true, false);
    gui::IGUIContextMenu* subMenu = menu->getSubMenu(index);
    if (!subMenu)
        return nullptr;
    // The id links the sub-menu to the callback registered next. That registration stores a plain
    // pointer to this picker, which is why the destructor erases it.
    subMenu->setID(menuId);
    setGuiCallbackObject(menuId, this);
    heldObject.set(object);
    return subMenu;
}

// Handles closing and choosing; every path returns true, including for events that it ignores.
bool CGUISubMenuPicker::OnEvent(const GUIEvent& event)
{
    if (event.EventType == GEVT_Closed) {
        if (releasesOnClose())
            heldObject.release();
        return true;
    }
    if (event.EventType != GEVT_Menu_Item_Selected || !event.Caller ||
        event.Caller->getType() != gui::EGUIET_CONTEXT_MENU)
        return true;
    auto* subMenu = static_cast<gui::IGUIContextMenu*>(event.Caller);
    const s32 item = subMenu->getSelectedItem();
    // The selection is -1 when no row is selected, so the sign is tested before the unsigned
    // comparison.
    if (item >= 0 && u32(item) < subMenu->getItemCount())
        choose(*subMenu, item);
    // Runs even when the row was out of range and choose was skipped. It must follow choose, which
    // reads the object through held().
    if (!keepsAfterChoice())
        heldObject.release();
    return true;
}

// The command id carries a position in the list the menu was built from; choose reads it back to
// find the entry.
void addSubItem(gui::IGUIContextMenu& subMenu, const std::wstring& text, int commandId, bool checked)
{
    subMenu.addItem(text.c_str(), commandId, true, false, checked);
}

// Keeps the order of the empire's subsystem levels. Structure menu items store positions in this
// list, and choose builds it again to resolve them, so both sides must use the same filter and
// order.
std::vector<const SubSystemDef*> empireStructureList(const empire& owner)
{
    std::vector<const SubSystemDef*> list;
    for (const empire::curSysLevel& level : owner.getSubSysLevels())
        if (level.type && level.type->hasTag(L"Structure"))
            list.push_back(level.type);
    return list;
}

namespace {

unsigned buildCount(bool shift) { return shift ? 5 : 1; }

// A star stands for its whole system here; the code that places ships then goes to the star's
// parent.
bool isSystemTarget(const generic_object* target)
{
    return target->getKind() == kindSystem || target->getKind() == kindStar;
}

// The design the item names: the one at its position when the names agree, else the one of that name.
hull_list* chosenDesign(empire& player, int position, const std::wstring& text)
{
    RWLockGuard hold(player.memberLock(lockDesigns), false);
    hull_list* design = nullptr;
    if (position >= 0 && size_t(position) < player.designs.size() && player.designs[size_t(position)]->name == text)
        design = player.designs[size_t(position)];
    // Reached with no design when the position no longer carries the chosen name. If "Scout" was
    // at 3 and is now at 2, the test above fails and this loop finds it at 2; the first match ends
    // the search.
    for (size_t i = 0; !design && i < player.designs.size(); ++i)
        if (player.designs[i]->name == text)
            design = player.designs[i];
    return design ? design->getLatestRevision() : nullptr;
}

// Structures divided by queue length plus one: 12 structures with 2 queued items score 4. The
// added one keeps an empty queue from dividing by zero. A planet without structures scores 0 and
// so is never picked by bestTwoPlanets.
float planetScore(const objHabitation& planet)
{
    return float(planet.getStructureTotal()) / float(planet.getBuildQueue().size() + 1);
}

// The player's planets of the system with the highest and second highest score above 0 (ties keep the earlier).
void bestTwoPlanets(generic_object& system, const empire* player, objHabitation*& best, objHabitation*& second)
{
    best = second = nullptr;
    float bestScore = 0, secondScore = 0;
    for (generic_object* child : system.getChildren()) {
        if (!child || child->getKind() != kindPlanet || child->getOwner() != player)
            continue;
        auto* planet = static_cast<objHabitation*>(child);
        const float score = planetScore(*planet);
        // The old best moves down to second. Scores 3, 5, 5 in child order leave the first 5 as
        // best and the other as second, because an equal score fails this strict test but still
        // beats the 3.
        if (score > bestScore) {
            second = best;
            secondScore = bestScore;
            best = planet;
            bestScore = score;
        } else if (score > secondScore) {
            second = planet;
            secondScore = score;
        }
    }
}

void queueShip(generic_object& yard, const hull_list* design)
{
    submit(BuildShipsCommand(yard.getUID(), design->name, 1, false));
}

// Ships spread over the player's planets of the system: the best planet takes ships while it stays ahead of the
// second, then the planets are scored again.
void placeShipsInSystem(generic_object& system, const empire* player, hull_list* design, unsigned count)
{
    ObjectLockGuard hold(system);
    while (count > 0) {
        objHabitation *best = nullptr, *second = nullptr;
        bestTwoPlanets(system, player, best, second);
        // No owned planet scores above 0, so the remaining ships are dropped instead of looping
        // forever.
        if (!best)
            return;
        queueShip(*best, design);
        --count;
        while (count > 0) {
            // Scores are read afresh for each ship. At 6 against 5 the best planet takes another;
            // at 5 against 5 or 5 against 6 the second takes one, and the break leads to a new
            // ranking. Without a second planet, the best takes all that remain.
            if (!second || planetScore(*best) > planetScore(*second)) {
                queueShip(*best, design);
                --count;
                continue;
            }
            queueShip(*second, design);
            --count;
            break;
        }
    }
}

} // namespace

// --- build ships ---

void CGUIBuildShipsMenu::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    if (!target || !player)
        return;
    const bool system = isSystemTarget(target);
    // Drops the object of an earlier menu before the checks below, so that a refused target does
    // not leave the old one held.
    heldObject.release();
    if (!system) {
        if (target->getOwner() != player)
            return;
        // Other kinds of object need only belong to the player; a hulled one must also be a build
        // bay.
        if (target->getKind() == kindHulled && !isBuildBay(target))
            return;
    }
    // Held until the items are added, so that names and positions come from one state of the
    // design list.
    RWLockGuard hold(player->memberLock(lockDesigns), false);
    if (player->designs.empty())
        return;
    gui::IGUIContextMenu* subMenu =
        openSubMenu(menu, translate(system ? L"#RM_BuildShipsBest" : L"#RM_BuildShips"), target);
    if (!subMenu)
        return;
    // The id is the position in the full list, not the row: with the second of three designs
    // obsolete, the rows carry 0 and 2.
    for (size_t i = 0; i < player->designs.size(); ++i)
        if (!player->designs[i]->obsolete)
            addSubItem(*subMenu, player->designs[i]->name, int(i));
}

void CGUIBuildShipsMenu::choose(gui::IGUIContextMenu& subMenu, int item)
{
    empire* player = getPlayerEmpire();
    generic_object* object = held();
    if (!player || !object)
        return;
    const wchar_t* text = subMenu.getItemText(u32(item));
    hull_list* design = chosenDesign(*player, subMenu.getItemCommandId(u32(item)), text ? text : L"");
    if (!design)
        return;
    const unsigned count = buildCount(shiftHeld());
    if (isSystemTarget(object)) {
        generic_object* system = object->getKind() == kindSystem ? object : object->getParent();
        if (!system)
            return;
        // With Ctrl the hook receives the system and design but no count, so Shift has no effect
        // on this path.
        if (ctrlHeld())
            callActionHook(hookBuildInSystem, system, design);
        else
            placeShipsInSystem(*system, player, design, count);
        return;
    }
    if (ctrlHeld())
        callActionHook(hookBuildOnObject, object, design);
    else
        submit(BuildShipsCommand(object->getUID(), design->name, count, false)); // one item per ship
}

// --- build structures ---

void CGUIBuildStructsMenu::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    empire* player = getPlayerEmpire();
    heldObject.release();
    if (!target || !player || target->getKind() != kindPlanet || target->getOwner() != player)
        return;
    auto* planet = static_cast<objHabitation*>(target);
    // A planet with all its structure slots filled gets no sub-menu.
    if (planet->getStructureTotal() == planet->getMaxStructureCount())
        return;
    const std::vector<const SubSystemDef*> list = empireStructureList(*player);
    if (list.empty())
        return;
    gui::IGUIContextMenu* subMenu = openSubMenu(menu, translate(L"#RM_BuildStructs"), target);
    if (!subMenu)
        return;
    // Unsuitable structures are left out, but the ids still count them, matching the unfiltered
    // list that choose looks up.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->canBuildOn(planet))
            addSubItem(*subMenu, list[i]->name, int(i));
}

void CGUIBuildStructsMenu::choose(gui::IGUIContextMenu& subMenu, int item)
{
    generic_object* object = held();
    if (!object || object->getKind() != kindPlanet)
        return;
    auto* planet = static_cast<objHabitation*>(object);
    const s32 position = subMenu.getItemCommandId(u32(item));
    const unsigned count = buildCount(shiftHeld());
    // Taken before the owner is read, and kept while the list is rebuilt from that owner and the
    // order is given.
    ObjectLockGuard hold(*planet);
    empire* owner = planet->getOwner();
    if (!owner)
        return;
    // The list may have changed since the menu opened: a stale position builds nothing.
    const std::vector<const SubSystemDef*> list = empireStructureList(*owner);
    if (position < 0 || size_t(position) >= list.size())
        return;
    const SubSystemDef* definition = list[size_t(position)];
    if (ctrlHeld())
        callActionHook(hookBuildStructure, planet, nullptr, definition);
    else
        submit(BuildStructuresCommand(planet->getUID(), definition->ID, count));
}
