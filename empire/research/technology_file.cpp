// The technology file reader: one descriptor per Technology line, its keys, links and OnLevel lines.
#include "empire/research/technology_file.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "empire/research/internal/level_events.h"
#include "empire/research/technology_registry.h"
#include "foundation/formula.h"
#include "foundation/localisation.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

using research::CWebItemDesc;

namespace {

// A data file may not make one OnLevel line register more events than this: a range such as 1-999999999 would
// otherwise exhaust memory.
constexpr float maxLevelsPerLine = 1000;
// From 2^24 on a float level no longer grows by 1, so no level at or above it can ever be reached one at a time.
constexpr float highestEventLevel = 16777216.f;

// A link's target may be defined in a later file: the links are checked once every file is in.
struct PendingLink {
    std::string file;
    int line;
    std::wstring target;
};
std::vector<PendingLink> pendingLinks; // loader thread only

struct TechnologyReader {
    const char* file = "";
    int line = 0;
    CWebItemDesc* current = nullptr;
    std::unique_ptr<Formula> cost, startLevel, maxLevel; // pending until the technology ends
};

// Missing formulas take their defaults; a technology without lock names gets the lock "Link".
void finish(TechnologyReader& r)
{
    if (!r.current)
        return;
    auto take = [](std::unique_ptr<Formula>& pending, const wchar_t* fallback) {
        return pending ? std::move(*pending) : makeFormula(fallback);
    };
    r.current->setFormulas(take(r.cost, L"1"), take(r.maxLevel, L"999999999"), take(r.startLevel, L"0"));
    if (!r.current->hasLocks())
        r.current->addLock(L"Link");
    r.current = nullptr;
}

void beginTechnology(TechnologyReader& r, const std::wstring& id)
{
    finish(r);
    r.cost.reset();
    r.startLevel.reset();
    r.maxLevel.reset();
    auto made = std::make_unique<CWebItemDesc>(id);
    CWebItemDesc* added = made.get();
    if (!addTechnology(std::move(made))) {
        logError("Multiple instances of technology(%ls)\n", id.c_str());
        return;
    }
    r.current = added;
}

void setFormula(TechnologyReader& r, std::unique_ptr<Formula>& pending, const char* key, const std::wstring& text)
{
    if (pending) {
        logDataError(r.file, r.line, "R009", "Duplicate '%s' line in Technology '%ls'\n", key,
                     r.current->getId().c_str());
        return;
    }
    pending = std::make_unique<Formula>(makeFormula(text));
}

// A cost that is a plain number must be above 0: a free level would be paid again and again without end. A cost
// that depends on the game is checked as each level is paid.
void setCost(TechnologyReader& r, const std::wstring& text)
{
    const bool pendingBefore = r.cost != nullptr;
    setFormula(r, r.cost, "Cost", text);
    if (pendingBefore || !r.cost)
        return;
    const std::vector<formulaSection>& items = r.cost->items;
    if (items.size() == 1 && items[0].kind == FI_NUMBER && !(items[0].number > 0)) {
        logDataError(r.file, r.line, "R052", "Cost %g of Technology '%ls' must be above 0; it costs 1",
                     double(items[0].number), r.current->getId().c_str());
        *r.cost = makeConstantFormula(1);
    }
}

// A level below 0 has no meaning (and a negative start would make every level's cost a riddle): a start level that
// is a plain number below 0, or not a number at all, is reported and starts at 0.
void setStartLevel(TechnologyReader& r, const std::wstring& text)
{
    setFormula(r, r.startLevel, "StartLevel", text);
    const Formula& f = *r.startLevel;
    if (f.items.size() != 1 || f.items[0].kind != FI_NUMBER)
        return;
    const float level = f.items[0].number;
    if (level >= 0 && std::isfinite(level))
        return;
    logDataError(r.file, r.line, "R057", "StartLevel %g of Technology '%ls' is no level: it starts at 0",
                 double(level), r.current->getId().c_str());
    *r.startLevel = makeConstantFormula(0);
}

// A locale key is translated when the table has it; anything else loses one pair of surrounding quotes.
std::wstring textValue(const std::wstring& value)
{
    std::wstring text = value;
    if (checkLocalize(text))
        return text;
    stripQuotes(text, value, false);
    return text;
}

// A link whose cost is a plain number of 0 or less is paid the moment it is chosen: allowed (a free link), but
// a slip as often as not, so the modder hears of it.
void checkLinkCost(const TechnologyReader& r, const research::SWebLinkDesc::SWebLinkEndDesc& end)
{
    const std::vector<formulaSection>& items = end.cost.items;
    if (items.size() == 1 && items[0].kind == FI_NUMBER && !(items[0].number > 0))
        logDataError(r.file, r.line, "R059", "Link of Technology '%ls' to '%ls' costs %g: it is free",
                     r.current->getId().c_str(), end.id.c_str(), double(items[0].number));
}

void readLink(TechnologyReader& r, const std::wstring& value)
{
    const size_t open = value.find(L'[');
    const size_t close = value.rfind(L']');
    if (open == std::wstring::npos || close == std::wstring::npos || close < open)
        return;
    research::SWebLinkDesc::SWebLinkEndDesc end;
    end.id = std::wstring(trimBlanks(std::wstring_view(value).substr(0, open)));
    if (end.id == r.current->getId()) {
        logDataError(r.file, r.line, "R056", "Technology '%ls' links to itself: the link is dropped", end.id.c_str());
        return;
    }
    pendingLinks.push_back({r.file, r.line, end.id});
    research::SWebLinkDesc& link = r.current->addLink();
    end.cost = makeFormula(std::wstring(trimBlanks(std::wstring_view(value).substr(open + 1, close - open - 1))));
    checkLinkCost(r, end);
    link.ends.emplace_back(std::move(end), 1.0f);
}

void readPosition(TechnologyReader& r, const std::wstring& value)
{
    std::vector<std::wstring> parts;
    if (splitString(value, L',', parts) != 2) {
        logDataError(r.file, r.line, "R051", "Position requires 2 numbers (x,y)\n");
        return;
    }
    r.current->setPosition(parseFloat(parts[0]), parseFloat(parts[1]));
}

void addTexts(CWebItemDesc& d, const std::wstring& value, void (CWebItemDesc::*add)(const std::wstring&))
{
    std::vector<std::wstring> parts;
    splitString(value, L',', parts);
    for (const std::wstring& part : parts)
        (d.*add)(part);
}

// "N" or "A-B" (a '-' after the first character with something after it).
void readLevels(const std::wstring& token, float& first, float& last)
{
    const size_t dash = token.find(L'-', 1);
    if (dash != std::wstring::npos && dash + 1 < token.size()) {
        first = parseFloat(std::wstring_view(token).substr(0, dash));
        last = parseFloat(std::wstring_view(token).substr(dash + 1));
    } else {
        first = last = parseFloat(token);
    }
}

// "50%" is the fraction 0.5 of the link's cost; any other token an amount of points.
void readAmount(const std::wstring& token, float& amount, bool& percent)
{
    percent = !token.empty() && token.back() == L'%';
    amount = percent ? parseFloat(std::wstring_view(token).substr(0, token.size() - 1)) / 100.f : parseFloat(token);
}

// Whether an OnLevel line's levels can be reached one at a time: finite, at least 0 and below 2^24.
bool reachableLevel(const float level) { return level >= 0 && level < highestEventLevel; }

// Registers one event per whole level of the range; false (nothing registered) for a range too long to be meant.
// A level that can never be reached is refused with an error line. The count of events is an integer, so the
// loop ends whatever the floats hold.
template <class Make>
bool addPerLevel(TechnologyReader& r, const std::wstring& levels, const Make& make)
{
    float first = 0, last = 0;
    readLevels(levels, first, last);
    if (std::isfinite(first) && std::isfinite(last) && last - first >= maxLevelsPerLine)
        return false;
    if (!reachableLevel(first) || !reachableLevel(last)) {
        logDataError(r.file, r.line, "R053", "OnLevel levels '%ls' of Technology '%ls' must lie from 0 to %g",
                     levels.c_str(), r.current->getId().c_str(), double(highestEventLevel - 1));
        return true;
    }
    const int count = last < first ? 0 : int(last - first) + 1;
    for (int i = 0; i < count; ++i) {
        float level = first + float(i);
        const float whole = std::floor(level + 0.5f);
        if (std::fabs(level - whole) <= 1e-6f)
            level = whole;
        r.current->addLevelEvent(level, make());
    }
    return true;
}

// False for any other form than the three.
bool readOnLevel(TechnologyReader& r, const std::wstring& value)
{
    CWebItemDesc& technology = *r.current;
    std::vector<std::wstring> t;
    tokenizeLine(value, t, TOKENIZE_QUOTED_RUNS | TOKENIZE_STRIP_QUOTES);
    if (t.size() == 3 && t[1] == L"unlock") {
        const size_t colon = t[2].find(L':');
        const std::wstring_view target(t[2]);
        const std::wstring id(colon == std::wstring::npos ? target : trimBlanks(target.substr(0, colon)));
        const std::wstring lock(colon == std::wstring::npos ? L"" : trimBlanks(target.substr(colon + 1)));
        technology.addLevelEvent(parseFloat(t[0]), std::make_unique<research::UnlockTech>(lock, id));
        return true;
    }
    float amount = 0;
    bool percent = false;
    if (t.size() == 3 && t[1] == L"link_pay_rand") {
        readAmount(t[2], amount, percent);
        return addPerLevel(r, t[0], [&] { return std::make_unique<research::PayRandLink>(amount, percent); });
    }
    if (t.size() == 4 && t[1] == L"link_pay") {
        const uint32_t link = parseUnsigned(t[2]);
        readAmount(t[3], amount, percent);
        return addPerLevel(r, t[0], [&] { return std::make_unique<research::PayLink>(link, amount, percent); });
    }
    return false;
}

// Keys that take the current technology; false for an unknown key.
bool readKey(TechnologyReader& r, const std::wstring& key, const std::wstring& value)
{
    CWebItemDesc& d = *r.current;
    if (key == L"Name")
        d.nameText() = textValue(value);
    else if (key == L"Description")
        d.descriptionText() = textValue(value);
    else if (key == L"Icon")
        d.iconText() = textValue(value);
    else if (key == L"MaxLevel")
        setFormula(r, r.maxLevel, "MaxLevel", value);
    else if (key == L"StartLevel")
        setStartLevel(r, value);
    else if (key == L"Cost")
        setCost(r, value);
    else if (key == L"Link")
        readLink(r, value);
    else if (key == L"Locks")
        addTexts(d, value, &CWebItemDesc::addLock);
    else if (key == L"Tags")
        addTexts(d, value, &CWebItemDesc::addTag);
    else if (key == L"Position")
        readPosition(r, value);
    else if (key == L"OnLevel") {
        if (!readOnLevel(r, value))
            logError("Unrecognized OnLevel line: '%ls'\n", value.c_str());
    } else
        return false;
    return true;
}

void readLine(TechnologyReader& r, const std::wstring& key, const std::wstring& value)
{
    if (key == L"Technology") {
        beginTechnology(r, value);
        return;
    }
    if (!r.current) {
        logError("Attempted to define a value without beginning a technology.\n");
        return;
    }
    if (!readKey(r, key, value))
        logWarning("Invalid value(%ls) in technology(%ls)\n", key.c_str(), r.current->getName().c_str());
}

} // namespace

void loadTechnologies(const std::string& path)
{
    KeyValueFile lines;
    if (!lines.read(path))
        return;
    logInfo("Loading research fields: %s\n", path.c_str());
    TechnologyReader reader;
    reader.file = path.c_str();
    lines.forEachLine([&](const KeyValueLine& l) {
        reader.line = l.line;
        const FormulaSourceScope formulaSource(reader.file, l.line); // the line's formulas report against it
        if (l.keyed)
            readLine(reader, l.key, l.value);
    });
    finish(reader);
    sortTechnologyIndex();
}

void checkTechnologyLinks()
{
    for (const PendingLink& link : pendingLinks)
        if (!findTechnology(link.target))
            logDataError(link.file.c_str(), link.line, "R058", "Link to the unknown technology '%ls'",
                         link.target.c_str());
    pendingLinks.clear();
}
