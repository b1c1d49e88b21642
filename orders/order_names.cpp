// The order display texts.
#include "orders/order_names.h"

#include <array>

#include "foundation/localisation.h"
#include "universe/generic_object.h"

namespace {

constexpr std::array<const wchar_t*, size_t(OrderText::count)> keys = {
    L"#ORD_AutoDock", L"#ORD_Explore", L"#ORD_AutoRetrofit", L"#ORD_AutoUnDock", L"#ORD_Collect", L"#ORD_Colonize",
    L"#ORD_Defend", L"#ORD_Fetch", L"#ORD_JoinFleet", L"#ORD_Replenish", L"#ORD_Supply", L"#ORD_Trade",
    L"#ORD_Work", L"#ORD_Attack", L"#ORD_Dock", L"#ORD_Guard", L"#ORD_Move", L"#ORD_Respond", L"#ORD_Retrofit",
    L"#ORD_Scuttle", L"#ORD_Transfer", L"#ORD_To", L"#ORD_From", L"#ORD_Take", L"#ORD_UseTool", L"#ORD_WhenLow",
    L"#ORD_Goto", L"#ORD_On", L"#OC_Deposit",
};

std::array<std::wstring, size_t(OrderText::count)> makeUntranslated()
{
    std::array<std::wstring, size_t(OrderText::count)> texts;
    for (size_t i = 0; i < keys.size(); ++i)
        texts[i] = keys[i];
    return texts;
}

std::array<std::wstring, size_t(OrderText::count)> texts = makeUntranslated();

} // namespace

void initOrderNames()
{
    for (size_t i = 0; i < keys.size(); ++i)
        texts[i] = translate(keys[i]);
}

const std::wstring& orderText(OrderText text) { return texts[size_t(text)]; }

std::wstring describeWithName(OrderText text, const generic_object* object)
{
    std::wstring out = orderText(text);
    if (object)
        out += object->name;
    return out;
}
