// The fixed entries of the right-click action list, in menu order (command ids 1 to 48), with the tests that decide
// when each shows. Texts of the configurable entries are translated once, here.
#include <memory>

#include "controls/internal/action_callbacks.h"
#include "controls/internal/action_submenus.h"
#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/localisation.h"
#include "orders/fleet_ai.h"
#include "orders/object_ai.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/system_stats.h"

namespace {

// Object tests as kind / relation / flags.
constexpr ObjectTest anyObject{0, 0, 0};
// Relation 1 passes when the owner is the player's empire; without a player nothing passes it.
constexpr ObjectTest ownObject{0, 1, 0};
constexpr ObjectTest ownUnit{0, 1, 2};         // with an order handler
// The flags are bits, so 3 joins two tests: 1 turns away an object whose mover is not the
// free-flight kind, 2 one without a handler. An object with no mover at all passes bit 1.
constexpr ObjectTest ownFreeUnit{0, 1, 3};     // free-moving, with an order handler
constexpr ObjectTest ownShip{kindHulled, 1, 2};
constexpr ObjectTest ownFreeShip{kindHulled, 1, 3};
constexpr ObjectTest anySystem{kindSystem, 0, 0};

// Both parts are needed: a design marked obsolete with no successor has nothing to be retrofitted
// to, so the items that use this test stay hidden for it.
bool designObsoleteWithRevision(generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && design->obsolete && design->supercededBy;
}

bool retrofitCondition(generic_object* object, generic_object* target)
{
    return designObsoleteWithRevision(object) && isBuildBay(target);
}
// Scuttling asks for the build bay on the target's side, rallying on the object's side. The
// pickers call these tests after objectMatches has turned away null, so they use the pointers
// directly.
bool scuttleCondition(generic_object*, generic_object* target) { return isBuildBay(target); }
bool rallyCondition(generic_object* object, generic_object*) { return isBuildBay(object); }
bool rallyChecked(generic_object* object, generic_object* target) { return object->getRally() == target; }
bool hasRally(generic_object* object) { return object->getRally() != nullptr; }
bool buildBay(generic_object* object) { return isBuildBay(object); }

// Room must be strictly left: a target with 3 of 4 places used passes, one with 4 of 4 does not. A
// planet fails as the object, whatever the target.
bool dockCondition(generic_object* object, generic_object* target)
{
    return object->getKind() != kindPlanet && target->bayCapacity > target->bayUsed;
}

// A named value of an empire in the statistics of the object's system; false when there is none.
bool systemStat(generic_object* object, const empire* who, const std::wstring& name, float& value)
{
    // An object that is itself a system is looked up as its own system. The table, the empire and
    // its entry can each be missing, and then value keeps what the caller put there, so callers
    // set it to 0 first.
    generic_object* system = systemOf(object);
    StatsTable* table = system ? system->getStats() : nullptr;
    Stats* entry = table && who ? table->find(who) : nullptr;
    if (!entry)
        return false;
    value = entry->peek(name);
    return true;
}

bool moreUnclaimedPlanets(generic_object* object)
{
    static const std::wstring planets = L"planets";
    if (!systemOf(object))
        return false;
    // The results are not tested: a missing entry leaves 0 standing. With 2 against 2 the item is
    // hidden, with 1 against no entry it shows.
    float unclaimed = 0, own = 0;
    systemStat(object, getEmpireByID(255), planets, unclaimed);
    systemStat(object, getPlayerEmpire(), planets, own);
    return unclaimed > own;
}

bool explored(generic_object* object)
{
    float presence = 0;
    return systemStat(object, getPlayerEmpire(), L"prs", presence) && presence > 0;
}

const FleetAI* fleetLink(const generic_object* object)
{
    const ObjectAI* ai = object->getAI();
    return ai ? ai->fleet : nullptr;
}
// With commandsFleet and fleetMember this splits objects three ways: no link, a link to the
// object's own handler, a link to another's. Exactly one holds, so of Create, Resign and Leave at
// most one shows, while Disband covers the last two.
bool outsideFleets(generic_object* object) { return fleetLink(object) == nullptr; }
bool commandsFleet(generic_object* object)
{
    // A commander's handler is itself the fleet, so its link points back at it. The cast to the
    // base class compares the two addresses as one type.
    return fleetLink(object) && static_cast<const ObjectAI*>(fleetLink(object)) == object->getAI();
}
bool fleetMember(generic_object* object) { return fleetLink(object) && !commandsFleet(object); }
bool inFleet(generic_object* object) { return fleetLink(object) != nullptr; }
bool hasOrders(generic_object* object) { return object->getAI() && object->getAI()->getOrderCount() > 0; }
// Must ask for the same three settings as hasDockTargets in the orders; otherwise the items would
// show for a ship to which choosing them gives nothing.
bool canAutoDock(generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && (design->settings.dockMobile || design->settings.dockPlanets || design->settings.dockImmobile);
}
bool colonyShip(generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && design->roleCode == 4;
}
bool hasDefaultOrders(generic_object* object)
{
    const hull_list* design = unitDesign(object);
    return design && !design->orders.empty();
}

// A null condition means that kind, relation and flags alone decide. The entry keeps the
// translated text, so opening the menu does not look it up again.
std::unique_ptr<IGUIActionPicker> self(ObjectTest test, SelfAction act, SelfCondition condition, const wchar_t* key)
{
    return std::make_unique<CGUIObjSelfAction>(test.kind, test.relation, test.flags, act, condition, translate(key));
}

// Both sides are tested here. The check-mark test comes last so that it can be left out, though
// the constructor takes it before the text; without it the item is never checked.
std::unique_ptr<IGUIActionPicker> aimed(ObjectTest object, ObjectTest target, TargetAction act,
                                        TargetCondition condition, const wchar_t* key,
                                        TargetCondition checked = nullptr)
{
    return std::make_unique<CGUIObjTargAction>(object, target, act, condition, checked, translate(key));
}

std::unique_ptr<IGUIActionPicker> separator() { return std::make_unique<CGUISeparator>(); }

} // namespace

// The array's order is the menu's order, so an entry moved here moves in the menu too. Rally and
// DeRally have two entries each, one for a system as the object and one for an own object.
void addActionListEntries(CGUIActionList& list)
{
    // A plain array takes the unique pointers as they are made; a vector's initialiser list would
    // have to copy them, which they do not allow.
    std::unique_ptr<IGUIActionPicker> entries[] = {
        separator(),
        aimed(ownUnit, anyObject, actionAttack, nullptr, L"#RM_Attack"),
        aimed(ownFreeUnit, anyObject, actionMoveTo, nullptr, L"#RM_MoveTo"),
        aimed(ownFreeUnit, anyObject, actionMoveToSystem, nullptr, L"#RM_MoveToSys"),
        aimed(ownFreeUnit, ownObject, actionGuard, nullptr, L"#RM_Guard"),
        std::make_unique<CGUIUseTool>(),
        aimed(ownUnit, ownObject, actionTransfer, nullptr, L"#RM_Transfer"),
        aimed(ownShip, ownObject, actionRetrofit, retrofitCondition, L"#RM_Retrofit"),
        aimed(ownShip, ownObject, actionScuttle, scuttleCondition, L"#RM_Scuttle"),
        aimed(anySystem, anySystem, actionAssault, nullptr, L"#RM_Assault"),
        aimed(anySystem, anyObject, actionRally, nullptr, L"#RM_Rally"),
        aimed(ownObject, anyObject, actionRally, rallyCondition, L"#RM_Rally", rallyChecked),
        self(ownObject, actionDeRally, hasRally, L"#RM_DeRally"),
        self(anySystem, actionDeRally, nullptr, L"#RM_DeRally"),
        std::make_unique<CGUIToggleParked>(),
        separator(),
        self(ownObject, actionSupply, nullptr, L"#RM_Supply"),
        std::make_unique<CGUISetAutoColonize>(),
        self(anyObject, actionAutoColonizeSystem, moreUnclaimedPlanets, L"#RM_auto_colony_sys"),
        separator(),
        std::make_unique<CGUISetGovernor>(),
        separator(),
        self(ownObject, actionManageQueue, buildBay, L"#RM_ManageQueue"),
        std::make_unique<CGUIBuildShipsMenu>(),
        std::make_unique<CGUIBuildStructsMenu>(),
        separator(),
        self(anyObject, actionSelectSystem, nullptr, L"#RM_select_sys"),
        self(anyObject, actionSelectCombat, explored, L"#RM_select_combat"),
        self(anyObject, actionSelectCivilian, explored, L"#RM_select_civ"),
        std::make_unique<CGUISelectType>(),
        std::make_unique<CGUISelectFleet>(),
        separator(),
        std::make_unique<CGUISpecificUndock>(),
        aimed(ownUnit, ownObject, actionDock, dockCondition, L"#RM_Dock"),
        separator(),
        std::make_unique<CGUIJoinFleet>(),
        self(ownUnit, actionCreateFleet, outsideFleets, L"#RM_CreateFleet"),
        self(ownUnit, actionResign, commandsFleet, L"#RM_Resign"),
        self(ownUnit, actionLeaveFleet, fleetMember, L"#RM_LeaveFleet"),
        self(ownUnit, actionDisbandFleet, inFleet, L"#RM_DisbandFleet"),
        separator(),
        self(ownUnit, actionClearOrders, hasOrders, L"#RM_ClearOrders"),
        self(ownUnit, actionRetrofitOnce, designObsoleteWithRevision, L"#RM_RetrofitOnce"),
        self(ownUnit, actionAutoDockOnce, canAutoDock, L"#RM_AutoDockOnce"),
        self(ownUnit, actionAutoDockRepeat, canAutoDock, L"#RM_AutoDockRepeat"),
        self(ownUnit, actionDefendSystem, nullptr, L"#RM_DefendSys"),
        self(ownFreeShip, actionColonize, colonyShip, L"#RM_Colonize"),
        self(ownShip, actionAutomation, hasDefaultOrders, L"#RM_Automation"),
    };
    for (auto& entry : entries)
        list.add(std::move(entry));
}
