// Tool orders: the tool order keeps what it names across a save; the search for work passes over what other
// empires own.
#include "orders/kinds/use_tool_order.h"
#include "orders/kinds/internal/work_order.h"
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

// A tool named by code or by a script (the colony pods' "Colonizer") was never in the common-string table, and
// every save of a game with such an order under way failed.
TEST_F(ToolOrders, AToolNameNoTableHeldYetStillSaves)
{
    objHulled* unit = worker(50);
    objHulled* other = ship({30, 0, 0}, us, 0);
    EXPECT_LT(findCommonString(L"Surveyor"), 0);
    EXPECT_LT(findCommonString(L"Salvager"), 0);
    const use_tool_order survey(L"Surveyor", nullptr, other, false, false);
    const work_order salvage(1000, L"Salvager");
    saveBytes([&](SaveFileWriter& out) {
        survey.save(out);
        salvage.save(out);
    });
    UnitAI& queue = aiOf(unit);
    queue.clearOrders(true);
    registerToolOrderKinds();
    loadBack([&](SaveFileReader& in) {
        loadOrder(in, queue);
        loadOrder(in, queue);
    });
    ASSERT_EQ(queue.getOrderCount(), 2u);
    EXPECT_EQ(dynamic_cast<use_tool_order*>(queue.getOrder(0))->getTool(), L"Surveyor");
    EXPECT_EQ(queue.getOrder(1)->getType(), unsigned(OrdT_Work));
}

TEST_F(ToolOrders, TheSearchForWorkPassesOverObjectsOfEmpiresThatAreNotAllies)
{
    empire* friends = empires->add(3, L"Friends");
    us->setAllied(friends, true);
    struct Case {
        const char* name;
        empire* owner;
        bool atWar;
        bool taken;
    };
    const Case cases[] = {
        {"another empire's", them, false, false},
        {"an enemy's", them, true, false},
        {"an ally's", friends, false, true},
        {"our own", us, false, true},
        {"no empire's", nullptr, false, true},
    };
    const std::wstring tool = L"Tool"; // the search keeps a reference
    objHulled* unit = worker(50);
    Body* ours = addBody(kindOddity, {40, 0, 0});
    ours->setOwner(us);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        us->setEnemy(them, c.atWar);
        Body* near = addBody(kindOddity, {10, 0, 0});
        near->setOwner(c.owner);
        ToolSearch search(*unit, tool);
        search.accept(near);
        search.accept(ours);
        EXPECT_EQ(search.best, c.taken ? near : ours) << "the nearer object wins when it may be worked on";
        near->kill(true);
    }
}

} // namespace
