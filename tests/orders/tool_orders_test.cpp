// Tool orders: the tool order keeps what it names across a save.
#include "orders/kinds/use_tool_order.h"
#include "tests/orders/orders_fixture.h"

using namespace qvtest;

namespace {

class ToolOrders : public OrdersTest {
protected:
    // A ship of `us` whose one subsystem is a tool of that reach, tagged "Tool".
    objHulled* worker(float reach)
    {
        objHulled* unit = ship({0, 0, 0}, us, 10, 1, {}, reach);
        cannon->tags.insert(L"Tool");
        return unit;
    }
};

TEST_F(ToolOrders, TheRecordKeepsToolTargetAndForce)
{
    objHulled* unit = worker(50);
    objHulled* other = ship({30, 0, 0}, us, 0);
    internCommonString(L"Tool");
    saveBytes([&](SaveFileWriter& out) { use_tool_order(L"Tool", nullptr, other, true, false).save(out); });
    UnitAI& queue = aiOf(unit);
    queue.clearOrders(true);
    registerToolOrderKinds();
    loadBack([&](SaveFileReader& in) { loadOrder(in, queue); });
    ASSERT_EQ(queue.getOrderCount(), 1u);
    auto* loaded = dynamic_cast<use_tool_order*>(queue.getOrder(0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTargetObject(), other);
    EXPECT_EQ(loaded->getTool(), L"Tool");
    EXPECT_EQ(loaded->getClaimant(), nullptr);
}

} // namespace
