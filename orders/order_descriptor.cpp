// Descriptors: parsing their text form, printing it, and the orders they describe.
#include "orders/order_descriptor.h"

#include <cstdio>
#include <vector>

#include "foundation/string_helpers.h"
#include "orders/cargo/replenish_order.h"
#include "orders/cargo/stock_orders.h"
#include "orders/cargo/trade_order.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/autoexplore_order.h"
#include "orders/kinds/autoretrofit_order.h"
#include "orders/kinds/autoundock_order.h"
#include "orders/kinds/colonize_order.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/join_fleet_order.h"
#include "orders/kinds/work_order.h"

namespace {

// The check interval of every automatic docking order the program makes.
constexpr unsigned short autoDockInterval = 500;
// The amount of the resource kinds when their descriptor gives none.
constexpr float defaultAmount = 0.25f;

bool textIsTrue(const std::wstring* text) { return text && *text == L"true"; }

// A flag argument read from a text; `absent` when there is none.
OrderArgument flagFrom(const std::wstring* text, bool absent)
{
    return OrderArgument::flag(text ? textIsTrue(text) : absent);
}

// The kinds that name a resource and an amount: nothing without the resource.
OrderDescriptor resourceKind(unsigned type, const std::wstring* first, const std::wstring* second)
{
    if (!first)
        return {};
    OrderDescriptor d(type);
    d.arg1 = OrderArgument::commonString(*first);
    d.arg2 = OrderArgument::number(second ? parseFloat(*second) : defaultAmount);
    return d;
}

OrderDescriptor withArguments(unsigned type, OrderArgument first, OrderArgument second = {})
{
    OrderDescriptor d(type);
    d.arg1 = std::move(first);
    d.arg2 = std::move(second);
    return d;
}

OrderDescriptor parseA(std::wstring_view name, const std::wstring* first, const std::wstring* second)
{
    if (name == L"AutoDock")
        return withArguments(OrdT_AutoDock, flagFrom(first, false));
    if (name == L"AutoRetrofit")
        return withArguments(OrdT_AutoRetrofit, flagFrom(first, false));
    if (name == L"AutoUnDock")
        return OrderDescriptor(OrdT_AutoUnDock);
    if (name == L"AutoExplore")
        return withArguments(OrdT_AutoExplore, flagFrom(first, true), flagFrom(second, true));
    return {};
}

OrderDescriptor parseOthers(std::wstring_view name, const std::wstring* first, const std::wstring* second)
{
    if (name == L"Colonize")
        return OrderDescriptor(OrdT_Colonize);
    if (name == L"Defend")
        return OrderDescriptor(OrdT_Defend);
    if (name == L"Replenish")
        return OrderDescriptor(OrdT_Replenish);
    if (name == L"Trade")
        return OrderDescriptor(OrdT_Trade_Local);
    if (name == L"Collect")
        return resourceKind(OrdT_Collect, first, second);
    if (name == L"Deposit")
        return resourceKind(OrdT_Deposit, first, second);
    if (name == L"Fetch")
        return resourceKind(OrdT_Fetch, first, second);
    if (name == L"Supply")
        return resourceKind(OrdT_Supply, first, second);
    if (name == L"JoinFleet")
        return withArguments(OrdT_JoinFleet, OrderArgument::number(first ? parseFloat(*first) : 0.f),
                             flagFrom(second, false));
    if (name == L"Work" && first)
        return withArguments(OrdT_Work, OrderArgument::commonString(*first));
    return {};
}

const wchar_t* descriptorName(unsigned type)
{
    switch (type) {
    case OrdT_Defend: return L"Defend";
    case OrdT_Deposit: return L"Deposit";
    case OrdT_Colonize: return L"Colonize";
    case OrdT_Trade_Local: return L"Trade";
    case OrdT_Work: return L"Work";
    case OrdT_Fetch: return L"Fetch";
    case OrdT_Collect: return L"Collect";
    case OrdT_AutoDock: return L"AutoDock";
    case OrdT_AutoUnDock: return L"AutoUnDock";
    case OrdT_Replenish: return L"Replenish";
    case OrdT_JoinFleet: return L"JoinFleet";
    case OrdT_AutoExplore: return L"AutoExplore";
    case OrdT_Supply: return L"Supply";
    case OrdT_AutoRetrofit: return L"AutoRetrofit";
    default: return L"";
    }
}

std::wstring flagText(const OrderArgument& a) { return a.getType() == OA_Bool ? (a.getBool(false) ? L"true" : L"false") : L""; }

std::wstring numberText(const OrderArgument& a)
{
    if (a.getType() != OA_Float)
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.6f", double(a.getFloat(0)));
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::wstring stringText(const OrderArgument& a) { return a.getType() == OA_CommonString ? *a.getString() : L""; }

} // namespace

OrderDescriptor parseOrderDescriptor(std::wstring_view name, const std::wstring* first, const std::wstring* second)
{
    if (name.empty())
        return {};
    if (name[0] == L'A')
        return parseA(name, first, second);
    return parseOthers(name, first, second);
}

OrderDescriptor parseOrderDescriptorText(std::wstring_view text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(L':', start);
        parts.emplace_back(text.substr(start, colon == std::wstring_view::npos ? colon : colon - start));
        if (colon == std::wstring_view::npos || parts.size() > 3)
            break;
        start = colon + 1;
    }
    if (parts.size() > 3)
        return {};
    return parseOrderDescriptor(parts[0], parts.size() > 1 ? &parts[1] : nullptr,
                                parts.size() > 2 ? &parts[2] : nullptr);
}

std::unique_ptr<Order> createOrderByName(std::wstring_view name, const std::wstring* first,
                                         const std::wstring* second)
{
    return parseOrderDescriptor(name, first, second).createOrder();
}

std::wstring OrderDescriptor::toString() const
{
    std::wstring first, second;
    switch (type) {
    case OrdT_Deposit:
    case OrdT_Fetch:
    case OrdT_Collect:
    case OrdT_Supply: first = stringText(arg1), second = numberText(arg2); break;
    case OrdT_Work: first = stringText(arg1); break;
    case OrdT_AutoDock:
    case OrdT_AutoRetrofit: first = flagText(arg1); break;
    case OrdT_JoinFleet: first = numberText(arg1), second = flagText(arg2); break;
    case OrdT_AutoExplore: first = flagText(arg1), second = flagText(arg2); break;
    default: break;
    }
    std::wstring text = descriptorName(type);
    if (!first.empty())
        text += L":" + first;
    if (!second.empty())
        text += L":" + second;
    return text;
}

namespace {
// The standing cargo orders name their resource by a common string; the amount defaults to a quarter.
std::unique_ptr<Order> createResourceOrder(unsigned type, const OrderArgument& first, const OrderArgument& second)
{
    if (first.getType() != OA_CommonString)
        return nullptr;
    const std::wstring& resource = *first.getString();
    const float amount = second.getFloat(0.25f);
    switch (type) {
    case OrdT_Deposit: return std::make_unique<deposit_order>(resource, amount, false);
    case OrdT_Fetch: return std::make_unique<fetch_order>(resource, amount);
    case OrdT_Collect: return std::make_unique<collect_order>(resource, amount, false);
    case OrdT_Supply: return std::make_unique<supply_order>(resource, amount);
    default: return nullptr;
    }
}
} // namespace

std::unique_ptr<Order> OrderDescriptor::createOrder() const
{
    switch (type) {
    case OrdT_Deposit:
    case OrdT_Fetch:
    case OrdT_Collect:
    case OrdT_Supply: return createResourceOrder(type, arg1, arg2);
    case OrdT_Trade_Local: return std::make_unique<trade_order>();
    case OrdT_AutoDock: return std::make_unique<autodock_order>(autoDockInterval, arg1.getBool(false));
    case OrdT_AutoUnDock: return std::make_unique<autoundock_order>();
    case OrdT_Replenish: return std::make_unique<replenish_order>();
    case OrdT_JoinFleet: return std::make_unique<join_fleet_order>(arg1.getFloat(0), arg2.getBool(false));
    case OrdT_AutoExplore: return std::make_unique<autoexplore_order>(arg1.getBool(true), arg2.getBool(true));
    case OrdT_AutoRetrofit: return std::make_unique<autoretrofit_order>(arg1.getBool(true));
    case OrdT_Colonize: return std::make_unique<colonize_order>();
    case OrdT_Defend: return std::make_unique<defend_order>();
    case OrdT_Work: return arg1.getString() ? std::make_unique<work_order>(1000, *arg1.getString()) : nullptr;
    default: return nullptr;
    }
}
