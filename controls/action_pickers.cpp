// The action list's object test and its single-item entries: the separator, the configurable actions of an object
// alone or on a target, selecting a design's ships, the colonisation mark and parking. Main thread; each entry
// locks what it reads and holds no lock across the list's other entries.
#include "controls/internal/action_pickers.h"

#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "foundation/object_systems_lock.h"
#include "orders/unit_ships.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"

using namespace irr;

namespace {

// Decides which single items the menu gets and what choosing one does. A picker's addItems tests
// the objects under their locks and makes the menu through ensureActionMenu once there is an item
// to put in. Its run comes later, when the item is chosen, and takes the locks afresh, so the
// state can have changed since the menu opened. Helpers such as systemOf and isBuildBay also serve
// the list's conditions and orders, so a change to them reaches further than these entries.
bool relationPasses(const generic_object& object, int relation)
{
    empire* player = getPlayerEmpire();
    empire* owner = object.getOwner();
    // Codes 1 to 4 fail when there is no player. 2 is allied, 3 neither allied nor at war, 4 at
    // war; 0 and any unlisted code pass everything.
    switch (relation) {
    case 1: return player && owner == player;
    case 2: return player && owner && player->getRelation(owner).allied;
    case 3: {
        if (!player || !owner)
            return false;
        const EmpireRelation& record = player->getRelation(owner);
        return !record.allied && !record.atWar;
    }
    case 4: return player && owner && player->getRelation(owner).atWar;
    // An invalid owner counts as no owner, and the test works without a player.
    case 5: return !owner || !owner->isValid();
    default: return true;
    }
}

bool anyModifier() { return shiftHeld() || ctrlHeld() || altHeld(); }

void clearSelectionForNewPick()
{
    SelectionLockGuard hold;
    selectOnly(nullptr); // a new selection id, sub-selection 0
}

// Without a modifier it adds instead of replacing, so the caller must clear the selection once
// before the first pick.
void pick(graphicsObject* g)
{
    if (!g)
        return;
    if (anyModifier())
        selectWithModifiers(g);
    else
        addToSelection(g);
}

std::wstring designName(const hull_list* design) { return design ? design->name : std::wstring(); }

} // namespace

// Relaxed order is enough: each key is a lone flag that no other data depends on.
bool shiftHeld() { return appState.shiftDown.load(std::memory_order_relaxed); }
bool ctrlHeld() { return appState.controlDown.load(std::memory_order_relaxed); }
bool altHeld() { return appState.altDown.load(std::memory_order_relaxed); }

bool objectMatches(const generic_object* object, int kind, int relation, int flags)
{
    // Null fails even the test that allows anything, which is why the conditions called after it
    // can use the object directly.
    if (!object)
        return false;
    if (kind != 0 && object->getKind() != kind)
        return false;
    if (!relationPasses(*object, relation))
        return false;
    if (flags & 1) {
        const MoveHandler* mover = object->getMover();
        if (mover && mover->getKind() != MoveHandler::freeFlightKind)
            return false;
    }
    if ((flags & 2) && !object->getAI())
        return false;
    return true;
}

// Follows successors to the newest revision: A obsolete, then B obsolete, then C in use gives C. A
// chain that ends in an obsolete design gives that last one. Ships on A and on C therefore count
// as one type.
const hull_list* currentDesign(const generic_object* object)
{
    if (!object || object->getKind() != kindHulled)
        return nullptr;
    const hull_list* design = static_cast<const objHulled*>(object)->getHull();
    // Bounded: a revision chain never loops, but a damaged one must not hang the menu.
    for (int step = 0; design && design->obsolete && design->supercededBy && step < 1000; ++step)
        design = design->supercededBy;
    return design;
}

generic_object* systemOf(generic_object* object)
{
    if (!object)
        return nullptr;
    if (object->getKind() == kindSystem)
        return object;
    // Just one step up is looked at: an object whose parent is something other than a system gives
    // null, even if that parent lies in one.
    generic_object* parent = object->getParent();
    return parent && parent->getKind() == kindSystem ? parent : nullptr;
}

bool isBuildBay(const generic_object* object)
{
    if (!object)
        return false;
    if (object->getKind() == kindPlanet)
        return true;
    const hull_list* design = unitDesign(object);
    return design && design->hasTag(L"BuildBay");
}

// --- separator ---

void CGUISeparator::addItems(generic_object*, generic_object*, gui::IGUIContextMenu*& menu)
{
    // Nothing is added to a menu not yet made or still empty, so no line stands at the top.
    if (!menu || menu->getItemCount() == 0)
        return;
    // A separator has no text, so a textless last item means one is already there. When all
    // entries between two separators stay hidden, one line is drawn.
    const wchar_t* last = menu->getItemText(menu->getItemCount() - 1);
    if (last && *last)
        menu->addSeparator();
}

// --- an object's own action ---

CGUIObjSelfAction::CGUIObjSelfAction(int objectKind, int objectRelation, int objectFlags, SelfAction action,
                                     SelfCondition test, std::wstring itemText)
    : kind(objectKind), relation(objectRelation), flags(objectFlags), act(action), condition(test),
      text(std::move(itemText))
{
}

void CGUIObjSelfAction::addItems(generic_object* object, generic_object*, gui::IGUIContextMenu*& menu)
{
    if (!object)
        return;
    ObjectLockGuard hold(*object);
    if (!objectMatches(object, kind, relation, flags) || (condition && !condition(object)))
        return;
    ensureActionMenu(menu);
    if (menu)
        menu->addItem(text.c_str(), commandId);
}

void CGUIObjSelfAction::run(generic_object* object, generic_object*)
{
    if (!object || !act)
        return;
    // The action may reach this same object again on its walk through the selection and lock it a
    // second time, so the lock must allow that within one thread.
    ObjectLockGuard hold(*object);
    act(object);
}

// --- an object's action on a target ---

CGUIObjTargAction::CGUIObjTargAction(ObjectTest objectSide, ObjectTest targetSide, TargetAction action,
                                     TargetCondition test, TargetCondition checkedTest, std::wstring itemText,
                                     bool self)
    : objectTest(objectSide), targetTest(targetSide), act(action), condition(test), checked(checkedTest),
      text(std::move(itemText)), allowSelf(self)
{
}

void CGUIObjTargAction::addItems(generic_object* object, generic_object* target, gui::IGUIContextMenu*& menu)
{
    // One guard covers both sides, so the condition compares the two in one unchanging state.
    ObjectSystemsGuard hold(object, target);
    if (!allowSelf && object == target)
        return;
    if (!objectMatches(object, objectTest.kind, objectTest.relation, objectTest.flags) ||
        !objectMatches(target, targetTest.kind, targetTest.relation, targetTest.flags) ||
        (condition && !condition(object, target)))
        return;
    ensureActionMenu(menu);
    if (menu)
        menu->addItem(text.c_str(), commandId, true, false, checked && checked(object, target));
}

void CGUIObjTargAction::run(generic_object* object, generic_object* target)
{
    if (!act)
        return;
    ObjectSystemsGuard hold(object, target);
    act(object, target);
}

// --- select a design's ships ---

void CGUISelectType::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    if (!target)
        return;
    ObjectLockGuard hold(*target);
    empire* player = getPlayerEmpire();
    if (!player || target->getOwner() != player || !target->getAI() || target->getKind() != kindHulled)
        return;
    const std::wstring item = translate(L"#RM_SelectType") + L" " + designName(currentDesign(target));
    ensureActionMenu(menu);
    if (menu)
        menu->addItem(item.c_str(), commandId);
}

void CGUISelectType::run(generic_object*, generic_object* target)
{
    if (!target)
        return;
    ObjectLockGuard hold(*target);
    if (!target->isValid() || target->getKind() != kindHulled)
        return;
    const hull_list* design = currentDesign(target);
    // Cleared before the loop, since pick adds. The selection lock is taken and released inside,
    // ahead of the one held below for all the picks.
    if (!anyModifier())
        clearSelectionForNewPick();
    generic_object* system = target->getParent();
    if (!system)
        return;
    SelectionLockGuard selecting;
    // Both sides are taken to their newest revision, so ships built on older ones are caught too.
    // The candidates are the children of the target's parent.
    for (generic_object* child : system->getChildren())
        if (child && child->getKind() == kindHulled && currentDesign(child) == design)
            pick(sceneGraphics(child->getGraphics()));
}

// --- the colonisation mark ---

void CGUISetAutoColonize::addItems(generic_object*, generic_object* target, gui::IGUIContextMenu*& menu)
{
    if (!target)
        return;
    ObjectLockGuard hold(*target);
    empire* player = getPlayerEmpire();
    const empire* owner = target->getOwner();
    if (!player || target->getKind() != kindPlanet || (owner && owner->isValid()))
        return;
    ensureActionMenu(menu);
    if (menu)
        menu->addItem(translate(L"#RM_auto_colony").c_str(), commandId, true, false, player->isColonizing(target));
}

void CGUISetAutoColonize::run(generic_object*, generic_object* target)
{
    empire* player = getPlayerEmpire();
    if (!target || !player)
        return;
    ObjectLockGuard hold(*target);
    if (!target->isValid())
        return;
    // The mark is read again here, so the click flips what holds now, not what the menu showed.
    if (player->isColonizing(target))
        player->removeColonizing(target);
    else
        player->addColonizing(target);
}
