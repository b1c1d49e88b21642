// The order display texts.
#include "orders/internal/order_names.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/localisation.h"
#include "orders/internal/order_kind_table.h"
#include "universe/generic_object.h"

namespace {

// orderText looks up texts by the enumerator's number and texts[i] comes from keys[i], so the
// order of this list decides which text an enumerator gets.
constexpr std::array<const wchar_t*, size_t(OrderText::count)> keys = {
    L"#ORD_To", L"#ORD_From", L"#ORD_Take", L"#ORD_WhenLow", L"#ORD_On",
};
// A list one key short still compiles (the array fills the rest with null); this stops it.
static_assert(std::ranges::none_of(keys, [](const wchar_t* key) { return key == nullptr; }),
              "every order text has its key");

std::array<std::wstring, size_t(OrderText::count)> makeUntranslated()
{
    std::array<std::wstring, size_t(OrderText::count)> texts;
    for (size_t i = 0; i < keys.size(); ++i)
        texts[i] = keys[i];
    return texts;
}

// At the kind's number; an empty text for kinds without a key.
std::vector<std::wstring> makeUntranslatedKindTexts()
{
    // A kind without a key still takes its place, or the texts after it would shift to the wrong
    // numbers.
    std::vector<std::wstring> texts;
    for (const OrderKindRow& kind : orderKindTable())
        texts.emplace_back(kind.textKey ? kind.textKey : L"");
    return texts;
}

std::array<std::wstring, size_t(OrderText::count)> texts = makeUntranslated();
std::vector<std::wstring> kindTexts = makeUntranslatedKindTexts();
// kindText returns a reference, so an unknown kind needs a lasting empty text to refer to.
const std::wstring noText;

} // namespace

void initOrderNames()
{
    // Translates from the keys and not from the current texts, so a later load starts afresh. The
    // strings are overwritten in place, which changes them under any reference handed out before.
    for (size_t i = 0; i < keys.size(); ++i)
        texts[i] = translate(keys[i]);
    for (const OrderKindRow& kind : orderKindTable())
        if (kind.textKey)
            kindTexts[kind.type] = translate(kind.textKey);
}

const std::wstring& orderText(OrderText text) { return texts[size_t(text)]; }

const std::wstring& kindText(unsigned type) { return type < kindTexts.size() ? kindTexts[type] : noText; }

std::wstring describeWithName(const std::wstring& text, const generic_object* object)
{
    // For a null object the text stands alone.
    std::wstring out = text;
    if (object)
        out += object->name;
    return out;
}
