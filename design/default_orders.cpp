// A design's default orders: derived from its subsystems' tags and role, and given to a new unit.
#include "design/design_order_link.h"
#include "design/hull_list.h"
#include "empire/resources.h"
#include "foundation/common_strings.h"
#include "universe/object_ai.h"

namespace {

// Works out a design's standing orders and hands them to a unit's AI. deriveDefaultOrders passes
// each tag through a Derivation, which sorts the resulting orders into a front and a later list,
// and then puts those that follow from ship bays, weapons and role between the two.
// giveDefaultOrders works from the orders stored in the design, not from a fresh derivation.
DesignOrderLink noDesignOrders;

// The order kinds the derivation names (the orders library's numbers).
enum : uint32_t {
    kindDefend = 4,
    kindDeposit = 5,
    kindTradeLocal = 10,
    kindWork = 11,
    kindFetch = 13,
    kindAutoDock = 19,
    kindAutoUnDock = 20,
    kindReplenish = 21,
};
constexpr uint32_t argCommonString = 1, argFloat = 3;
constexpr float fetchShare = 0.48f;
constexpr int cargoRole = 1;

DesignOrder plain(uint32_t kind)
{
    DesignOrder order;
    order.type = kind;
    return order;
}

DesignOrder onResource(uint32_t kind, const std::wstring& resource)
{
    DesignOrder order = plain(kind);
    order.arguments[0] = {argCommonString, *internCommonString(resource), 0, false};
    return order;
}

bool cut(const std::wstring& tag, const wchar_t* prefix, std::wstring& rest)
{
    const std::wstring_view p(prefix);
    // Matches only at the start, so "PriorOrder:x" does not pass for "Order:". A tag shorter than
    // the prefix fails, and one that equals it succeeds with an empty rest.
    if (tag.compare(0, p.size(), p) != 0)
        return false;
    rest = tag.substr(p.size());
    return true;
}

// The tags in text order, so that the orders come out the same on every run.
struct Derivation {
    std::vector<DesignOrder> front, later;
    bool explicitOrders = false;

    void readTag(const std::wstring& tag)
    {
        std::wstring x;
        if (cut(tag, L"Work:", x)) {
            later.push_back(onResource(kindWork, x)), explicitOrders = true;
        } else if (cut(tag, L"Deposit:", x)) {
            later.push_back(onResource(kindDeposit, x)), explicitOrders = true;
        } else if (cut(tag, L"Fetch:", x)) {
            // A fetch does not count as an explicit order, so a cargo design with only fetch tags
            // still gets the docking and trading defaults.
            DesignOrder fetch = onResource(kindFetch, x);
            fetch.arguments[1] = {argFloat, L"", fetchShare, false};
            if (getResourceDescriptor(x)->isEssential)
                front.insert(front.begin(), fetch);
            else
                later.push_back(fetch);
        } else if (cut(tag, L"Order:", x)) {
            front.push_back(designOrderLink->parseOrder(x)), explicitOrders = true;
        } else if (cut(tag, L"PriorOrder:", x)) {
            // Each insertion goes ahead of the earlier ones. In text order, an essential
            // "Fetch:A", then "Order:X", then "PriorOrder:Y" give Y, fetch A, X.
            front.insert(front.begin(), designOrderLink->parseOrder(x)), explicitOrders = true;
        } else if (cut(tag, L"PostOrder:", x)) {
            later.push_back(designOrderLink->parseOrder(x)), explicitOrders = true;
        }
    }
};

} // namespace

UpwardLink<DesignOrderLink> designOrderLink("designOrderLink", "orders", noDesignOrders);

std::vector<DesignOrder> deriveDefaultOrders(const hull_list& design)
{
    Derivation d;
    for (const std::wstring& tag : design.tags)
        d.readTag(tag);
    std::vector<DesignOrder> orders = std::move(d.front);
    if (design.hasTag(L"ShipBay"))
        orders.push_back(plain(kindAutoUnDock)), orders.push_back(plain(kindReplenish));
    // A non-cargo design tagged ShipBay, Weapon and "Work:A" ends up with kinds 20, 21, 4, 19, 11.
    // A cargo design without order tags gets 19, 10, and one with only "Deposit:A" gets just 5.
    if (design.roleCode != cargoRole) {
        if (design.hasTag(L"Weapon"))
            orders.push_back(plain(kindDefend));
        orders.push_back(plain(kindAutoDock));
    } else if (!d.explicitOrders) {
        orders.push_back(plain(kindAutoDock)), orders.push_back(plain(kindTradeLocal));
    }
    orders.insert(orders.end(), d.later.begin(), d.later.end());
    return orders;
}

void giveDefaultOrders(const hull_list& design, ObjectAI* ai)
{
    if (!ai)
        return;
    ai->clearOrders(true);
    // Runs from last to first: for stored orders A, B, C, giveOrder receives C, then B, then A.
    for (auto order = design.orders.rbegin(); order != design.orders.rend(); ++order)
        designOrderLink->giveOrder(ai, *order);
}
