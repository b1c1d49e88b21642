// The action list's sub-menus: ships placed on the best planets of a system, the newest revision built, joining
// the only fleet, undocking one design last docked first, tools as a plain item or a sub-menu, and a structure
// chosen from a list that no longer has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "design/design_library.h"
#include "foundation/localisation.h"
#include "foundation/wire_encodings.h"
#include "orders/construction/ship_constructible.h"
#include "orders/kinds/use_tool_order.h"
#include "tests/controls/action_list_fixture.h"
#include "tests/support/command_loopback.h"
#include "universe/docking.h"

using namespace qvtest;

namespace {

// These tests open the list with `build`, pick an entry by its shown text, and then look at what
// changed: build queues, fleets, orders, docked ships or sent messages. `build` fixes what the
// menu offers, while modifiers and the selection are set before the entry is chosen, so the order
// of these steps matters. The helpers supply planets whose structure count is known and ships that
// share a design.
class ActionSubMenus : public ActionListTest {
protected:
    // A ship of ours of the shared design.
    objHulled* shipOf(hull_list* layout, const irr::core::vector3df& at = {})
    {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(10);
        // The design is passed in so that several ships can have the same one, which is what puts
        // them under one undock entry such as "2x Scout".
        auto* body = new objHulled(std::move(mover), us, layout);
        body->setParent(system);
        body->position = at;
        return body;
    }
    // A planet of the owner with that many structures.
    objHabitation* planetWith(empire* owner, int structures)
    {
        objHabitation* body = planet(owner, 8);
        for (int i = 0; i < structures; ++i)
            body->addStructure(factory);
        // The expected spread of ships rests on these counts, so a structure that was not added
        // should show here and not as a wrong queue later.
        EXPECT_EQ(body->getStructureTotal(), size_t(structures));
        return body;
    }
    static size_t queued(const generic_object* object) { return object->getBuildQueue().size(); }

    void SetUp() override
    {
        ActionListTest::SetUp();
        factory = priced(L"Factory", {}, {L"Structure"});
    }
    const SubSystemDef* factory = nullptr;
};

TEST_F(ActionSubMenus, ShipsForASystemGoToItsBestPlanetsByScore)
{
    struct Case {
        const char* name;
        int firstStructures, secondStructures;
        bool shift;
        // The expected numbers lie close to shares by structure count. Five ships over 2 and 1
        // structures would be about 3.3 and 1.7, giving 3 and 2; over 3 and 1 they would be 3.75
        // and 1.25, giving 4 and 1.
        size_t firstShips, secondShips;
    } cases[] = {
        {"one ship to the best", 2, 1, false, 1, 0},
        {"scores 2 and 1, five ships", 2, 1, true, 3, 2},
        {"scores 3 and 1, five ships", 3, 1, true, 4, 1},
    };
    design(us, L"Scout", {});
    for (const Case& c : cases) {
        objHabitation* first = planetWith(us, c.firstStructures);
        objHabitation* second = planetWith(us, c.secondStructures);
        // With four structures the foreign planet has the most of the three, so it would draw
        // ships if ownership were not taken into account.
        objHabitation* foreign = planetWith(them, 4);
        list->build(first, system);
        // Shift raises the count from one to five. It is set after the menu is built and released
        // after the choice, so that it does not carry over into the next case.
        setModifiers(c.shift, false, false);
        ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildShipsBest", buildShipsMenuId, L"Scout")) << c.name;
        setModifiers(false, false, false);
        EXPECT_EQ(queued(first), c.firstShips) << c.name;
        EXPECT_EQ(queued(second), c.secondShips) << c.name;
        EXPECT_EQ(queued(foreign), 0u) << c.name;
        list->close();
        // All the cases share one system. Planets left from an earlier case would compete for the
        // ships of the next and upset its counts.
        for (generic_object* body : {static_cast<generic_object*>(first), static_cast<generic_object*>(second),
                                     static_cast<generic_object*>(foreign)})
            body->kill(true);
    }
}

TEST_F(ActionSubMenus, ASystemWithoutOurPlanetsBuildsNothing)
{
    design(us, L"Scout", {});
    objHabitation* foreign = planetWith(them, 2);
    list->build(system, system);
    // The entry can be chosen even though the system holds no planet of ours; the choice simply
    // queues nothing.
    ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildShipsBest", buildShipsMenuId, L"Scout"));
    EXPECT_EQ(queued(foreign), 0u);
}

TEST_F(ActionSubMenus, ADesignRevisedSinceOpeningBuildsItsNewestRevision)
{
    hull_list* old = design(us, L"Scout", {});
    objHabitation* yard = planetWith(us, 1);
    list->build(yard, yard);
    // The revision is made after the menu was built, so the open entry dates from the old design.
    // Building the list again here would no longer test that the choice follows `supercededBy` to
    // the newest one.
    hull_list* revised = design(us, L"Scout", {});
    old->obsolete = true;
    old->supercededBy = revised;
    ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildShips", buildShipsMenuId, L"Scout"));
    ASSERT_EQ(queued(yard), 1u);
    auto* item = dynamic_cast<ShipConstructible*>(yard->getBuildQueue().front());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->getDesign(), revised);
}

TEST_F(ActionSubMenus, JoiningOffersTheOnlyFleetToUnitsOutsideIt)
{
    generic_object* lead = warship(us);
    generic_object* loose = warship(us, {5, 0, 0});
    FleetAI* fleet = fleetOf(lead);
    list->build(loose, loose);
    irr::gui::IGUIContextMenu* offered = subMenuOf(L"#RM_JoinFleet");
    ASSERT_NE(offered, nullptr);
    EXPECT_EQ(textsOf(offered), std::vector<std::wstring>{fleet->getName()});
    // The fleet is joined by the selected units, so the loose ship is selected before the entry is
    // chosen.
    selection.selected = {loose};
    ASSERT_TRUE(chooseInSubMenu(L"#RM_JoinFleet", joinFleetMenuId, fleet->getName()));
    EXPECT_EQ(loose->getAI()->fleet, fleet);

    list->build(lead, lead);
    EXPECT_FALSE(shows(L"#RM_JoinFleet")) << "inside the only fleet there is nothing to join";
}

TEST_F(ActionSubMenus, UndockingADesignTakesItsShipsLastDockedFirst)
{
    hull_list* scout = design(us, L"Scout", {});
    hull_list* miner = design(us, L"Miner", {});
    objHulled* carrierShip = carrier({}, us, 100);
    // The miner sits between the two scouts on purpose. Taking simply the last two docked would
    // give places 2 and 1, while taking scouts from the end gives 2 and 0.
    std::vector<objHulled*> docked = {shipOf(scout), shipOf(miner), shipOf(scout)};
    for (objHulled* unit : docked)
        ASSERT_TRUE(dockObject(carrierShip, unit));

    CommandLoopback commands;
    commands.client = true;
    list->build(carrierShip, carrierShip);
    ASSERT_TRUE(chooseInSubMenu(L"#RM_Undock", undockMenuId, L"2x Scout"));
    ASSERT_EQ(commands.sent.size(), 2u) << "a client asks the host, one ship at a time";
    std::vector<uint32_t> asked;
    for (const CommandLoopback::Sent& sent : commands.sent) {
        BitStream in(sent.bytes.data(), sent.bytes.size(), false);
        uint8_t id = 0, code = 0;
        uint32_t carrierUid = 0, shipUid = 0;
        // The fields are read in the order they were written: message id and command code in 8
        // bits each, then the carrier's UID and the ship's, both in compact form. Reading the UIDs
        // in another order would swap carrier and ship.
        in.ReadBits(id, 8);
        in.ReadBits(code, 8);
        readCompactUint(in, carrierUid);
        readCompactUint(in, shipUid);
        EXPECT_EQ(id, 139);
        EXPECT_EQ(code, 8);
        EXPECT_EQ(carrierUid, carrierShip->getUID());
        asked.push_back(shipUid);
    }
    EXPECT_EQ(asked, (std::vector<uint32_t>{docked[2]->getUID(), docked[0]->getUID()}));
    EXPECT_EQ(carrierShip->getDockedObjects().size(), 3u) << "nothing changes on the client itself";
    commands.client = false;

    // The client's request left all three ships docked, so the same entry is offered again. Out of
    // client mode it acts directly, and only the miner remains.
    list->build(carrierShip, carrierShip);
    ASSERT_TRUE(chooseInSubMenu(L"#RM_Undock", undockMenuId, L"2x Scout"));
    ASSERT_EQ(carrierShip->getDockedObjects().size(), 1u);
    EXPECT_EQ(carrierShip->getDockedObjects()[0].object, docked[1]);
}

TEST_F(ActionSubMenus, ToolsShowAsOneItemOrASubMenuAndOrderTheToolByItsName)
{
    const std::filesystem::path texts = std::filesystem::path(home.path()) / "tools.txt";
    // Only Alpha is given a text of its own. Beta has none and is shown by its bare name, so the
    // sub-menu below covers both cases.
    std::ofstream(texts) << "#RM_Use_Alpha: Zap it\n";
    ASSERT_TRUE(loadLocaleFile(texts.string(), false));
    const SubSystemDef* alpha = priced(L"Zapper", {}, {L"Tool:Alpha"});
    const SubSystemDef* beta = priced(L"Grabber", {}, {L"Tool:Beta"});
    generic_object* enemy = warship(them, {20, 0, 0});

    objHulled* single = shipOf(design(us, L"Single", {beta}));
    list->build(single, enemy);
    EXPECT_TRUE(shows(L"#RM_UseOneTool Beta")) << "one tool is a plain item";
    EXPECT_FALSE(shows(L"#RM_UseTool"));

    objHulled* both = shipOf(design(us, L"Both", {alpha, beta}));
    list->build(both, enemy);
    irr::gui::IGUIContextMenu* tools = subMenuOf(L"#RM_UseTool");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(textsOf(tools), (std::vector<std::wstring>{L"Zap it", L"Beta"}));
    // Both ships are selected but only one carries Alpha, which shows that the order is given ship
    // by ship according to what each can use.
    selection.selected = {both, single};
    ASSERT_TRUE(chooseInSubMenu(L"#RM_UseTool", useToolMenuId, L"Zap it"));
    ASSERT_EQ(both->getAI()->getOrderCount(), 1u);
    auto* order = dynamic_cast<use_tool_order*>(both->getAI()->getOrder(0));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->getTool(), L"Alpha") << "the order names the tool, not its text";
    EXPECT_EQ(single->getAI()->getOrderCount(), 0u) << "a ship without the tool gets no order";
}

TEST_F(ActionSubMenus, AStructureNoLongerInTheListBuildsNothing)
{
    registerDesignLibrary(); // the empire's unlocked definitions come through the design library
    // The factory was priced during set-up, before the design library was registered, so the
    // empire's list is refreshed here for the menu to show it.
    us->updateSubSystems();
    objHabitation* colony = planetWith(us, 0);
    list->build(colony, colony);
    irr::gui::IGUIContextMenu* structures = subMenuOf(L"#RM_BuildStructs");
    ASSERT_NE(structures, nullptr);
    EXPECT_EQ(textsOf(structures), std::vector<std::wstring>{L"Factory"});
    structures->addItem(L"Vanished", 7); // an item whose place the empire's list no longer has
    ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildStructs", buildStructsMenuId, L"Vanished"));
    EXPECT_EQ(queued(colony), 0u);
    // The same open menu is used again, so the stale choice must neither queue anything nor keep a
    // valid entry from working afterwards.
    ASSERT_TRUE(chooseInSubMenu(L"#RM_BuildStructs", buildStructsMenuId, L"Factory"));
    EXPECT_EQ(queued(colony), 1u);
}

} // namespace
