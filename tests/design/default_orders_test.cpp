// Default orders derived from a design's tags and role, in a fixed order, and kept from the layout when it gives
// its own.
#include "design/design_order_link.h"
#include "tests/design/hull_fixture.h"

using namespace qvtest;

namespace {

// What an order record shows in these tests: its kind, or its text while no orders library parses texts.
std::wstring shown(const DesignOrder& order)
{
    if (order.type == 0)
        return L"text " + order.text;
    std::wstring text = std::to_wstring(order.type);
    for (const DesignOrderArgument& argument : order.arguments)
        if (argument.type != 0)
            text += L" " + (argument.type == 3 ? std::to_wstring(argument.number).substr(0, 4) : argument.text);
    return text;
}

struct OrdersCase {
    const char* what;
    std::vector<std::set<std::wstring>> parts; // the tags of each part beside the hull
    std::vector<std::wstring> expected;
};

class DefaultOrders : public HullTest {};

TEST_F(DefaultOrders, TagsAndRoleGiveTheOrdersInAFixedOrder)
{
    const OrdersCase cases[] = {
        {"a warship defends and docks", {{L"Engine"}, {L"Weapon"}}, {L"4", L"19"}},
        {"a civilian only docks", {{L"Engine"}}, {L"19"}},
        {"a carrier undocks and replenishes first", {{L"Engine"}, {L"ShipBay"}}, {L"20", L"21", L"19"}},
        {"a freighter without orders of its own trades", {{L"Engine"}, {L"CargoBay"}}, {L"19", L"10"}},
        {"a freighter told to work neither docks nor trades by itself", {{L"Engine"}, {L"CargoBay", L"Work:Ore"}},
         {L"11 Ore"}},
        {"work, deposit and post orders come after the automation",
         {{L"Engine"}, {L"Work:Ore", L"Deposit:Gas", L"PostOrder:Guard"}},
         {L"19", L"5 Gas", L"text Guard", L"11 Ore"}},
        {"prior orders and orders come first, in tag text order",
         {{L"Engine"}, {L"Order:Move", L"PriorOrder:Scout"}},
         {L"text Scout", L"text Move", L"19"}},
        {"fetching a plain resource comes later", {{L"Engine"}, {L"Fetch:Ore"}}, {L"19", L"13 Ore 0.48"}},
    };
    int parts = 0;
    for (const OrdersCase& c : cases) {
        hullDraft draft;
        draft.entries.push_back({hull, 1.f, {0, 0}, -1});
        for (const std::set<std::wstring>& tags : c.parts)
            draft.entries.push_back({part(L"Part" + std::to_wstring(++parts), tags), 0.25f, {1, 0}, -1});
        DesignHolder made{new hull_list(draft, &owner, true)};
        std::vector<std::wstring> got;
        for (const DesignOrder& order : made.design->orders)
            got.push_back(shown(order));
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(DefaultOrders, ALayoutsOwnOrdersReplaceOrFollowTheDerivedOnes)
{
    hullDraft draft = basic();
    DesignOrder own;
    own.type = 2;
    draft.orders = {own};
    DesignHolder kept{new hull_list(draft, &owner, true)};
    ASSERT_EQ(kept.design->orders.size(), 1u);
    EXPECT_EQ(kept.design->orders[0].type, 2u);
    draft.appendOrders = true;
    DesignHolder appended{new hull_list(draft, &owner, true)};
    ASSERT_EQ(appended.design->orders.size(), 2u);
    EXPECT_EQ(appended.design->orders[0].type, 19u) << "the derived docking order first";
    EXPECT_EQ(appended.design->orders[1].type, 2u);
}

} // namespace
