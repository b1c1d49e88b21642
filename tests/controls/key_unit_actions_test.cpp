// The key actions that give orders to the selection: cancelling under its modifiers, colonise and defend, and the
// explore action on a small galaxy.
#include <gtest/gtest.h>

#include "controls/internal/key_unit_actions.h"
#include "controls/key_bindings.h"
#include "empire/empire_registry.h"
#include "orders/order_selection.h"
#include "tests/controls/listed_selection.h"
#include "tests/orders/orders_fixture.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"
#include "universe/universe_state.h"

using namespace qvtest;

namespace {

class KeyUnitActions : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        setActiveEmpire(us);
        orderSelection.install(&selection);
        own = ship({0, 0, 0}, us);
        foreign = ship({0, 0, 10}, them);
        for (objHulled* body : {own, foreign}) {
            aiOf(body).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 3));
            aiOf(body).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, true, true, 19));
        }
        selection.selected = {own, foreign};
    }
    void TearDown() override
    {
        orderSelection.install(nullptr);
        setActiveEmpire(nullptr);
        OrdersTest::TearDown();
    }
    static std::vector<unsigned> types(generic_object* object)
    {
        std::vector<unsigned> list;
        for (unsigned i = 0; i < object->getAI()->getOrderCount(); ++i)
            list.push_back(object->getAI()->getOrder(i)->getType());
        return list;
    }

    ListedSelection selection;
    objHulled *own = nullptr, *foreign = nullptr;
};

using Types = std::vector<unsigned>;

TEST_F(KeyUnitActions, CancelOrdersFollowsTheModifiers)
{
    const struct {
        uint8_t flags;
        bool ran;
        Types left;
    } cases[] = {
        {KF_Shift | KF_Pressed, false, {3, 19}},
        {KF_Alt | KF_Pressed, false, {3, 19}},
        {0, false, {3, 19}},
        {KF_Pressed, true, {19}},
        {KF_Control | KF_Pressed, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cancelOrders(c.flags), c.ran) << int(c.flags);
        EXPECT_EQ(types(own), c.left) << int(c.flags);
        EXPECT_EQ(types(foreign), (Types{3, 19})) << "another empire's unit keeps its orders";
    }
}

TEST_F(KeyUnitActions, ColoniseAndDefendAreAppendedToOwnUnits)
{
    EXPECT_TRUE(unitColonize(KF_Pressed));
    EXPECT_TRUE(unitDefend(KF_Pressed | KF_Shift));
    EXPECT_FALSE(unitDefend(0)) << "the release gives nothing";
    const Types mine = types(own);
    ASSERT_EQ(mine.size(), 4u);
    EXPECT_EQ((Types{mine[0], mine[1]}), (Types{3, 19})) << "the earlier orders stay in front";
    EXPECT_EQ(types(foreign), (Types{3, 19}));
}

TEST_F(KeyUnitActions, ExploringSendsOneShipToEachUnexploredSystemNearestFirst)
{
    // The ships' own system counts as explored; two more wait, the nearer at 3000.
    getSystemStats(*system->getStats(), us).value(L"prs") = 1;
    for (float x : {9000.f, 3000.f}) {
        auto* more = new solarSystem();
        more->radius = 80;
        more->position = {x, 0, 0};
        more->setParent(galaxy);
    }
    universeState.currentGalaxy = galaxy;
    std::vector<objHulled*> ships{own};
    for (int i = 0; i < 3; ++i) {
        ships.push_back(ship({float(i), 0, 0}, us));
        aiOf(ships.back()).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 3));
    }
    selection.selected = {foreign, ships[0], ships[1], ships[2], ships[3]};

    EXPECT_TRUE(unitExplore(KF_Pressed));
    universeState.currentGalaxy = nullptr;
    ASSERT_EQ(types(ships[0]).front(), unsigned(OrdT_Goto));
    ASSERT_EQ(types(ships[1]).front(), unsigned(OrdT_Goto));
    EXPECT_EQ(types(ships[0]), (Types{OrdT_Goto, 19})) << "the ordinary orders are replaced";
    EXPECT_EQ(types(ships[2]), (Types{3})) << "two systems: the other ships keep their orders";
    EXPECT_EQ(types(ships[3]), (Types{3}));
    EXPECT_EQ(types(foreign), (Types{3, 19}));
    const irr::core::vector3df first = ships[0]->getAI()->getFinalDestination();
    const irr::core::vector3df second = ships[1]->getAI()->getFinalDestination();
    EXPECT_LT(first.getDistanceFrom({3000, 0, 0}), 100.f) << "the nearest unexplored system first";
    EXPECT_LT(second.getDistanceFrom({9000, 0, 0}), 100.f);
}

}
