// Giving the player's order to the selection: only the player's own units, each with its own copy, appended or
// replacing as the queue modifier says.
#include <gtest/gtest.h>

#include "orders/kinds/guard_order.h"
#include "orders/kinds/move_order.h"
#include "orders/order_selection.h"
#include "tests/orders/orders_fixture.h"
#include "universe/object_registry.h"

using namespace qvtest;

namespace {

// Checks who receives an order given to the selection and where it lands in the queue. The fake
// selection is put in place through orderSelection.install, and the three fixture ships start with
// an ordinary order of type 3 in front of an automation order of type 19. A test fills selected,
// calls giveOrderToSelection and compares the order types left, front first: {3, 19} means
// untouched, {1, 19} means that a move order replaced the ordinary one.
class TestSelection : public OrderSelection {
public:
    generic_object* holdSoleSelected() override
    {
        if (selected.size() != 1)
            return nullptr;
        // The reference added here passes to the caller, which has to give it back; the first test
        // compares getRefCount before and after to check that.
        selected[0]->addRef();
        return selected[0];
    }
    void forEachSelected(const std::function<void(generic_object*)>& act) override
    {
        // Walks a copy, so an act that changes selected cannot invalidate the iteration.
        for (generic_object* object : std::vector<generic_object*>(selected))
            act(object);
    }
    bool queueModifierHeld() const override { return modifier; }

    std::vector<generic_object*> selected;
    bool modifier = false;
};

class Selection : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        orderSelection.install(&selection);
        a = ship({0, 0, 0}, us);
        b = ship({0, 0, 10}, us);
        foreign = ship({0, 0, 20}, them);
        for (objHulled* body : {a, b, foreign}) {
            aiOf(body).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, false, false, 3));
            aiOf(body).appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{0}, true, true, 19));
        }
    }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        orderSelection.install(nullptr);
        OrdersTest::TearDown();
    }
    std::vector<unsigned> types(generic_object* object)
    {
        std::vector<unsigned> list;
        for (unsigned i = 0; i < object->getAI()->getOrderCount(); ++i)
            list.push_back(object->getAI()->getOrder(i)->getType());
        return list;
    }
    static std::unique_ptr<Order> moveOrder() { return std::make_unique<move_order>(irr::core::vector3df(), 1); }

    TestSelection selection;
    objHulled *a = nullptr, *b = nullptr, *foreign = nullptr;
};

using Types = std::vector<unsigned>;

TEST_F(Selection, ASoleOwnUnitHasItsOrdinaryOrdersReplaced)
{
    selection.selected = {a};
    const int held = a->getRefCount();
    giveOrderToSelection(moveOrder());
    EXPECT_EQ(types(a), (Types{1, 19}));
    EXPECT_EQ(a->getRefCount(), held) << "the sole selection's hold is given back";
    // The queue is {1, 19} at this point; appending goes behind the automation order as well,
    // which gives {1, 19, 1}.
    selection.modifier = true;
    giveOrderToSelection(moveOrder());
    EXPECT_EQ(types(a), (Types{1, 19, 1})) << "with the modifier the order is appended";
}

TEST_F(Selection, OnlyThePlayersOwnUnitsAreGivenOrders)
{
    selection.selected = {foreign};
    giveOrderToSelection(moveOrder());
    EXPECT_EQ(types(foreign), (Types{3, 19}));
    // The foreign ship stands between two own ones, so the walk has to pass over it and still
    // reach b.
    selection.selected = {a, foreign, b};
    giveOrderToSelection(moveOrder());
    EXPECT_EQ(types(a), (Types{1, 19}));
    EXPECT_EQ(types(b), (Types{1, 19}));
    EXPECT_EQ(types(foreign), (Types{3, 19}));
    EXPECT_NE(a->getAI()->getOrder(0), b->getAI()->getOrder(0)) << "each unit has a copy of its own";
}

TEST_F(Selection, TheFilterDecidesPerUnit)
{
    selection.selected = {a, b};
    giveOrderToSelection(moveOrder(), [&](generic_object* object) { return object == b; });
    EXPECT_EQ(types(a), (Types{3, 19}));
    EXPECT_EQ(types(b), (Types{1, 19}));
}

TEST_F(Selection, EachGuardCopyGuardsForItsOwnUnit)
{
    objHulled* ward = ship({50, 0, 0}, us);
    selection.selected = {a, b};
    giveOrderToSelection(std::make_unique<guard_order>(ward, nullptr));
    EXPECT_EQ(aiOf(a).stance, AIS_HoldPosition);
    EXPECT_EQ(aiOf(b).stance, AIS_HoldPosition);
    // Set again so that the last check measures just what clearing b's orders does to a.
    aiOf(a).stance = AIS_HoldPosition;
    aiOf(b).clearOrders(true);
    EXPECT_EQ(aiOf(b).stance, AIS_Engage) << "b's own stance comes back to b";
    EXPECT_EQ(aiOf(a).stance, AIS_HoldPosition);
}

} // namespace
