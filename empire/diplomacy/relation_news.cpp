// The message log entries for war, peace and treaties: "<lead text><name of the other empire>", a link to it.
#include "empire/diplomacy/internal/relation_news.h"

#include <cstdio>
#include <string>

#include "empire/empire.h"
#include "foundation/localisation.h"
#include "universe/network_link.h"

namespace {

struct NewsRow {
    RelationNews news;
    const wchar_t* lead; // the locale key of the text before the other empire's name
    int priority;
};

// War is the one change a player must not miss among the other entries.
constexpr NewsRow newsRows[] = {
    {RelationNews::war, L"#EM_WarWith", 10},
    {RelationNews::peace, L"#EM_PeaceWith", 0},
    {RelationNews::treatySigned, L"#EM_Trty_signed", 0},
    {RelationNews::treatyFulfilled, L"#EM_Trty_fulfilled", 0},
    {RelationNews::treatyBroken, L"#EM_Trty_broken", 0},
};

const NewsRow& rowOf(RelationNews news)
{
    for (const NewsRow& row : newsRows)
        if (row.news == news)
            return row;
    return newsRows[0];
}

// "#link:h:emp:<id>#<lead>#c:<AARRGGBB>#<name>#c##link#": the name stays as it is, the log escapes it when shown.
std::wstring newsText(const NewsRow& row, const empire& other)
{
    wchar_t colour[16];
    std::swprintf(colour, 16, L"%08X", unsigned(other.color));
    std::wstring text = L"#link:h:emp:" + std::to_wstring(unsigned(other.ID)) + L"#";
    text += translate(row.lead); // copied at once: the next translate may reuse its buffer
    return text + L"#c:" + colour + L"#" + other.name + L"#c##link#";
}

} // namespace

void tellRelationNews(empire* a, empire* b, RelationNews news)
{
    if (!a || !b || a == b || networkLink->isClient())
        return;
    const NewsRow& row = rowOf(news);
    if (!a->isAI())
        a->addMessage(newsText(row, *b), "diplomacy", row.priority, -1);
    if (!b->isAI())
        b->addMessage(newsText(row, *a), "diplomacy", row.priority, -1);
}
