// A new unit's default orders: every order it had goes, automation included, and the design's orders take the
// queue in the design's order; records that make no order are passed over.
#include "orders/internal/design_order_link.h"
#include "design/design_order_link.h"
#include "tests/orders/orders_fixture.h"

using namespace qvtest;

namespace {

class DefaultOrdersGiven : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        installDesignOrderLink();
    }
    void TearDown() override
    {
        designOrderLink.install(nullptr);
        OrdersTest::TearDown();
    }
};

TEST_F(DefaultOrdersGiven, TheDesignsOrdersReplaceTheQueue)
{
    objHulled* s = ship({0, 0, 0}, us);
    UnitAI& ai = aiOf(s);
    ai.appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{1}, false, true, 99u));
    DesignOrder undock, dock, none, parsed;
    undock.type = OrdT_AutoUnDock;
    dock.type = OrdT_AutoDock;
    none.type = OrdT_Deposit; // a resource kind without its resource makes no order
    parsed = designOrderLink->parseOrder(L"AutoDock");
    ASSERT_EQ(parsed.type, unsigned(OrdT_AutoDock)) << "order texts parse to their kind";
    s->getHull()->orders = {undock, none, dock};
    designLink->applyDefaultOrders(s->getHull(), &ai);
    ASSERT_EQ(ai.getOrderCount(), 2u) << "the automation order it had is gone too";
    EXPECT_EQ(ai.getOrder(0)->getType(), unsigned(OrdT_AutoUnDock));
    EXPECT_EQ(ai.getOrder(1)->getType(), unsigned(OrdT_AutoDock));
}

} // namespace
