// Descriptors: parsing their text form, printing it, and the orders they describe.
#include "orders/order_descriptor.h"

#include <cstdio>
#include <vector>

#include "foundation/string_helpers.h"
#include "orders/internal/order_kind_table.h"

namespace {

// The amount of the resource kinds when their descriptor gives none.
constexpr float defaultAmount = 0.25f;

// The match is exact and case-sensitive, so "True", "1" and an empty text all count as false.
bool textIsTrue(const std::wstring* text) { return text && *text == L"true"; }

// A flag argument read from a text; `absent` when there is none.
OrderArgument flagFrom(const std::wstring* text, bool absent)
{
    // Only a null pointer takes the default; a text that is present but empty reads as false.
    // "AutoExplore" therefore gives true and true, while "AutoExplore::true" gives false and true.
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

std::wstring flagText(const OrderArgument& a) { return a.getType() == OA_Bool ? (a.getBool(false) ? L"true" : L"false") : L""; }

std::wstring numberText(const OrderArgument& a)
{
    if (a.getType() != OA_Float)
        return {};
    char buffer[64];
    // The longest finite float has 39 digits before the point, so with sign, point, six decimals
    // and terminator it still fits the 64 characters.
    std::snprintf(buffer, sizeof buffer, "%0.6f", double(a.getFloat(0)));
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

// The tag is tested first because getString also returns the text of an own string, which must not
// print here, and is null for the other tags, which must not be dereferenced.
std::wstring stringText(const OrderArgument& a) { return a.getType() == OA_CommonString ? *a.getString() : L""; }

} // namespace

OrderDescriptor parseOrderDescriptor(std::wstring_view name, const std::wstring* first, const std::wstring* second)
{
    const OrderKindRow* kind = findOrderKindByName(name);
    if (!kind)
        return {};
    const unsigned type = kind->type;
    switch (kind->args) {
    // The lookup by name skips kinds without a text form, so this case only completes the switch.
    case OrderArgs::noText: return {};
    case OrderArgs::nameOnly: return OrderDescriptor(type);
    case OrderArgs::flag: return withArguments(type, flagFrom(first, false));
    case OrderArgs::twoFlags: return withArguments(type, flagFrom(first, true), flagFrom(second, true));
    case OrderArgs::resource: return resourceKind(type, first, second);
    case OrderArgs::numberAndFlag:
        return withArguments(type, OrderArgument::number(first ? parseFloat(*first) : 0.f), flagFrom(second, false));
    case OrderArgs::job: return first ? withArguments(type, OrderArgument::commonString(*first)) : OrderDescriptor();
    }
    return {};
}

OrderDescriptor parseOrderDescriptorText(std::wstring_view text)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = text.find(L':', start);
        parts.emplace_back(text.substr(start, colon == std::wstring_view::npos ? colon : colon - start));
        // A fourth part already settles the refusal, so the rest of a longer text is left unsplit.
        if (colon == std::wstring_view::npos || parts.size() > 3)
            break;
        start = colon + 1;
    }
    if (parts.size() > 3)
        return {};
    // The pointers reach into the vector, which no longer grows. An empty part is still passed as
    // a text: "Fetch:" has an empty first argument, whereas "Fetch" has none and gives kind 0.
    return parseOrderDescriptor(parts[0], parts.size() > 1 ? &parts[1] : nullptr,
                                parts.size() > 2 ? &parts[2] : nullptr);
}

std::unique_ptr<Order> createOrderByName(std::wstring_view name, const std::wstring* first,
                                         const std::wstring* second)
{
    return parseOrderDescriptor(name, first, second).createOrder();
}

// Defaults filled in while parsing are written out, so "AutoDock" comes back as "AutoDock:false"
// and "Fetch:x" as "Fetch:x:0.250000". An argument whose tag doesn't suit the kind yields an empty
// text and is left out together with its colon.
std::wstring OrderDescriptor::toString() const
{
    const OrderKindRow* kind = findOrderKind(type);
    if (!kind)
        return {};
    std::wstring first, second;
    switch (kind->args) {
    case OrderArgs::noText:
    case OrderArgs::nameOnly: break;
    case OrderArgs::flag: first = flagText(arg1); break;
    case OrderArgs::twoFlags: first = flagText(arg1), second = flagText(arg2); break;
    case OrderArgs::resource: first = stringText(arg1), second = numberText(arg2); break;
    case OrderArgs::numberAndFlag: first = numberText(arg1), second = flagText(arg2); break;
    case OrderArgs::job: first = stringText(arg1); break;
    }
    std::wstring text = kind->name;
    if (!first.empty())
        text += L":" + first;
    if (!second.empty())
        text += L":" + second;
    return text;
}

std::unique_ptr<Order> OrderDescriptor::createOrder() const
{
    const OrderKindRow* kind = findOrderKind(type);
    // An unknown name ends here as null too, because it parses to kind 0, whose row has no maker.
    return kind && kind->make ? kind->make(*this) : nullptr;
}
