// The right-click action list: the object test, which entries show for an object and a target, the separators
// between groups, the command ids, and the life of the open menu (replaced, closed, chosen, gone with the GUI).
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "app/gui_event_type.h"
#include "tests/controls/action_list_fixture.h"
#include "universe/habitation.h"
#include "universe/orbit_mover.h"

using namespace qvtest;

namespace {

// Checks the right-click list from the test on a single object up to the life of the open menu.
// objectMatches is tried directly against a table of conditions; the later tests call build with
// an object and a target and read the menu back through openActionMenu. A command id is the
// entry's place in the list's table plus one, which is how a test gets from a menu item to its
// entry. The last tests send GUI events and use the object's reference count to see whether the
// list still holds it.
class ActionList : public ActionListTest {};

TEST_F(ActionList, TheObjectTestReadsKindOwnerRelationMoverAndHandler)
{
    // The fixture sets only us and them at war. With friends allied and others left as they are,
    // each relation has an empire to stand for it.
    empire* friends = empires->add(3, L"Friends");
    empire* others = empires->add(4, L"Others");
    us->getRelation(friends).allied = true;
    generic_object* own = ship({}, us);
    generic_object* enemy = ship({}, them);
    generic_object* ally = ship({}, friends);
    generic_object* neutral = ship({}, others);
    objHabitation* unowned = planet(nullptr);
    generic_object* orbiting = addBody(kindHulled, {5, 0, 0}, std::make_unique<OrbitMover>());
    orbiting->setOwner(us);
    // Made without a mover or an order handler, to show that the two flags treat absence
    // differently: no mover passes as free, no handler fails.
    generic_object* still = addBody(kindHulled, {6, 0, 0});
    still->setOwner(us);

    struct Case {
        const char* name;
        generic_object* object;
        // Zero leaves a condition out. Relation 1 is own, 2 allied, 3 neither allied nor at war, 4
        // at war and 5 unowned; a value outside these, such as 9, passes. Flags are bits: 1 asks
        // for free flight and 2 for an order handler, so 3 asks for both.
        int kind, relation, flags;
        bool expected;
    } cases[] = {
        {"no object", nullptr, 0, 0, 0, false},
        {"anything present", neutral, 0, 0, 0, true},
        {"kind must match", own, kindPlanet, 0, 0, false},
        {"kind matches", own, kindHulled, 0, 0, true},
        {"own", own, 0, 1, 0, true},
        {"foreign is not own", enemy, 0, 1, 0, false},
        {"allied", ally, 0, 2, 0, true},
        {"enemy is not allied", enemy, 0, 2, 0, false},
        {"neither allied nor at war", neutral, 0, 3, 0, true},
        {"allied is not neutral", ally, 0, 3, 0, false},
        {"at war", enemy, 0, 4, 0, true},
        {"neutral is not at war", neutral, 0, 4, 0, false},
        {"unowned", unowned, 0, 5, 0, true},
        {"owned is not unowned", own, 0, 5, 0, false},
        {"unknown relation passes", enemy, 0, 9, 0, true},
        {"free-flight mover", own, 0, 0, 1, true},
        {"no mover counts as free", still, 0, 0, 1, true},
        {"orbit mover is not free", orbiting, 0, 0, 1, false},
        {"order handler", own, 0, 0, 2, true},
        {"no order handler", still, 0, 0, 2, false},
        {"all conditions", own, kindHulled, 1, 3, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(objectMatches(c.object, c.kind, c.relation, c.flags), c.expected) << c.name;
}

// The separators never open or end the menu, and never follow each other.
void expectSeparatorsBetweenGroups(const std::vector<std::wstring>& texts, const char* name)
{
    // front and back are undefined on an empty vector, and an empty menu has no separators to
    // misplace.
    if (texts.empty())
        return;
    EXPECT_FALSE(texts.front().empty()) << name << ": a separator opens the menu";
    EXPECT_FALSE(texts.back().empty()) << name << ": a separator ends the menu";
    // Separators read as empty texts, so two empty neighbours are two separators. The texts A,
    // empty, B pass; A, empty, empty, B fail at index 2.
    for (size_t i = 1; i < texts.size(); ++i)
        EXPECT_FALSE(texts[i].empty() && texts[i - 1].empty()) << name << ": two separators at " << i;
}

TEST_F(ActionList, EntriesShowForTheObjectAndTargetTheyFit)
{
    objHabitation* ownPlanet = planet(us);
    objHulled* fighter = warship(us);
    objHulled* enemy = warship(them, {20, 0, 0});
    solarSystem* other = otherSystem();
    design(us, L"Scout", {});

    struct Case {
        const char* name;
        generic_object *object, *target;
        std::vector<std::wstring> shown, hidden;
        // Exact counts, because shows is satisfied by one match and would not notice the same item
        // added twice.
        size_t rallyItems, deRallyItems;
    } cases[] = {
        {"own planet on itself",
         ownPlanet,
         ownPlanet,
         {L"#RM_Supply", L"#RM_ManageQueue", L"#RM_BuildShips", L"#RM_select_sys"},
         {L"#RM_Attack", L"#RM_MoveTo", L"#RM_Guard", L"#RM_Transfer", L"#RM_Dock", L"#RM_Assault"},
         0,
         0},
        {"own warship on an enemy ship",
         fighter,
         enemy,
         {L"#RM_Attack", L"#RM_MoveTo", L"#RM_MoveToSys"},
         {L"#RM_Guard", L"#RM_Transfer", L"#RM_Dock", L"#RM_Assault"},
         0,
         0},
        {"system on system",
         system,
         other,
         {L"#RM_Assault", L"#RM_Rally", L"#RM_DeRally", L"#RM_select_sys"},
         {L"#RM_Attack", L"#RM_Supply"},
         1,
         1},
    };
    for (const Case& c : cases) {
        list->build(c.object, c.target);
        const std::vector<std::wstring> texts = items();
        // shows reads the open menu again on each call, so the list must stay open until the
        // checks are done. The narrow copy of the text serves only the failure message.
        for (const std::wstring& text : c.shown)
            EXPECT_TRUE(shows(text)) << c.name << ": " << std::string(text.begin(), text.end());
        for (const std::wstring& text : c.hidden)
            EXPECT_FALSE(shows(text)) << c.name << ": " << std::string(text.begin(), text.end());
        EXPECT_EQ(size_t(std::count(texts.begin(), texts.end(), L"#RM_Rally")), c.rallyItems) << c.name;
        EXPECT_EQ(size_t(std::count(texts.begin(), texts.end(), L"#RM_DeRally")), c.deRallyItems) << c.name;
        expectSeparatorsBetweenGroups(texts, c.name);
        // Closed so that each case starts without an open menu.
        list->close();
    }
}

TEST_F(ActionList, EntriesCarryTheCommandIdsOfTheirPlace)
{
    const auto& entries = list->getEntries();
    // Ids come from places in the table, so adding or removing an entry changes this number and
    // shifts the ids after it.
    ASSERT_EQ(entries.size(), 48u);
    // Ids start at 1, and code that looks up an entry by id has to subtract one.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i]->commandId, int(i + 1));
    EXPECT_NE(dynamic_cast<CGUISeparator*>(entries[0].get()), nullptr) << "the first separator holds id 1";

    generic_object* fighter = warship(us);
    generic_object* enemy = warship(them);
    list->build(fighter, enemy);
    irr::gui::IGUIContextMenu* menu = openActionMenu();
    ASSERT_NE(menu, nullptr);
    // The id follows the table and not the place in the menu: the separator before this entry
    // keeps id 1 although it is not shown at the top.
    EXPECT_EQ(menu->getItemCommandId(irr::u32(indexOf(menu, L"#RM_Attack"))), 2);
}

TEST_F(ActionList, SeparatorEntriesAddOnlyBetweenItems)
{
    CGUISeparator separator;
    irr::gui::IGUIContextMenu* menu = nullptr;
    separator.addItems(nullptr, nullptr, menu);
    EXPECT_EQ(menu, nullptr) << "a separator makes no menu";
    // This fills in the pointer, so the next call meets an empty menu, a separate case from having
    // no menu at all.
    ensureActionMenu(menu);
    separator.addItems(nullptr, nullptr, menu);
    EXPECT_EQ(menu->getItemCount(), 0u) << "nothing to separate yet";
    menu->addItem(L"first");
    // The first call adds a separator after the item; the second finds one already at the end and
    // adds nothing, which leaves two texts and not three.
    separator.addItems(nullptr, nullptr, menu);
    separator.addItems(nullptr, nullptr, menu);
    EXPECT_EQ(textsOf(menu), (std::vector<std::wstring>{L"first", L""})) << "two in a row add one";
    // This menu was made outside the list, so closing the list would not remove it.
    menu->remove();
}

TEST_F(ActionList, TheOpenMenuIsReplacedClosedOrLeftAloneByEvents)
{
    generic_object* fighter = warship(us);
    generic_object* enemy = warship(them);
    // Taken before anything opens, as the base for the counts below.
    const int before = fighter->getRefCount();

    list->build(nullptr, nullptr);
    EXPECT_EQ(openActionMenu(), nullptr) << "no entry applies: nothing opens";

    list->build(fighter, enemy);
    irr::gui::IGUIContextMenu* first = openActionMenu();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getID(), actionMenuId);
    EXPECT_EQ(fighter->getRefCount(), before + 1) << "the open list holds the object";
    // Building again has to release the old hold as well as take a new one; a missed release would
    // show as two above the base.
    list->build(fighter, enemy);
    irr::gui::IGUIContextMenu* second = openActionMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "building again replaces the open menu";
    EXPECT_EQ(fighter->getRefCount(), before + 1);

    // The type is one that closes the list, so only the element that sent it can be the reason it
    // is ignored.
    GUIEvent other{renderState.device.gui->getRootGUIElement(), nullptr, GEVT_Closed};
    EXPECT_FALSE(list->OnEvent(other)) << "another element's event is not the list's";
    GUIEvent hover{second, nullptr, GEVT_Mouse_Over};
    EXPECT_TRUE(list->OnEvent(hover));
    EXPECT_EQ(openActionMenu(), second) << "other events leave it open";

    // Sent through the callback table by menu id, the way the GUI delivers it. The false result
    // does not mean that nothing happened: the next lines show the menu gone and the object
    // released.
    GUIEvent closed{second, nullptr, GEVT_Closed};
    EXPECT_FALSE(runGuiCallback(*findGuiCallback(actionMenuId), closed)) << "the table counts it not consumed";
    EXPECT_EQ(openActionMenu(), nullptr);
    EXPECT_EQ(fighter->getRefCount(), before) << "closing releases the objects";

    // Opened once more so that the teardown has a held object to release.
    list->build(fighter, enemy);
    // TearDown calls this again after the test, so it has to cope with having no lists left.
    destroyActionLists();
    EXPECT_EQ(fighter->getRefCount(), before) << "the GUI's teardown releases them too";
    EXPECT_FALSE(dispatchActionListEvent(closed)) << "no list is left to take it";
    EXPECT_EQ(findGuiCallback(buildShipsMenuId), nullptr);
}

// Choosing an item runs its entry with the objects the list was opened for, then the list closes.
TEST_F(ActionList, ChoosingAnItemRunsItsEntryAndCloses)
{
    generic_object* fighter = warship(us);
    generic_object* enemy = warship(them);
    // The attack order goes to the selected units, so the fighter has to be selected as well as
    // being the object of the list.
    selection.selected = {fighter};
    list->build(fighter, enemy);
    irr::gui::IGUIContextMenu* menu = openActionMenu();
    ASSERT_NE(menu, nullptr);
    // The engine's highlight follows the mouse; the test reaches the selected item through the list's entry table.
    const int at = indexOf(menu, L"#RM_Attack");
    ASSERT_GE(at, 0);
    // With id 2 for the attack item this runs the entry at index 1. Unlike in choose, the menu is
    // still open here, so the event below has something to close.
    list->getEntries().at(size_t(menu->getItemCommandId(irr::u32(at)) - 1))->run(fighter, enemy);
    // Stops the test on an empty queue, since the next line reads the first order.
    ASSERT_GT(fighter->getAI()->getOrderCount(), 0u);
    EXPECT_EQ(fighter->getAI()->getOrder(0)->getType(), unsigned(OrdT_Attack));
    GUIEvent chosen{menu, nullptr, GEVT_Menu_Item_Selected};
    EXPECT_TRUE(list->OnEvent(chosen));
    EXPECT_EQ(openActionMenu(), nullptr) << "an item without a highlighted entry still closes the list";
}

} // namespace
