// The keywords of the Sub Systems files: texts, appearance, explosion, availability, tags, research ties, damage
// orders, tick rate, and the keys that open lists.
#include <cwctype>
#include <unordered_map>
#include <vector>

#include "design/effects/effector_resources.h"
#include "design/internal/subsystems_reader.h"
#include "design/subsystem_def.h"
#include "empire/research/technology_registry.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/markup_text.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"

namespace {

using Handler = void (*)(SubSystemsReader& r);

// A display text: quotes removed; a locale key is translated when the table has it, else kept as written.
std::wstring displayText(const std::wstring& value)
{
    std::wstring text = value;
    // The quotes go first, so that the lookup sees the bare locale key.
    stripQuotes(text, value, false);
    checkLocalize(text);
    return text;
}

void readName(SubSystemsReader& r) { r.current->name = displayText(r.value); }

void readDescription(SubSystemsReader& r)
{
    std::wstring text = displayText(r.value);
    // A text that starts with '#' keeps its escapes as written. The test comes after translation,
    // so it applies to the translated text and not to the key.
    if (text.empty() || text[0] != L'#')
        unescapeText(text);
    r.current->description = std::move(text);
}

void readAppearance(SubSystemsReader& r)
{
    // The first appearance wins, and a later one is only reported.
    if (r.current->appearance) {
        r.coded(15, "SubSystem already has an appearance defined\n");
        return;
    }
    const GraphicsMaterial* material = effectorResources->findMaterial(r.value);
    // The lookup can also return the error material, which is no more usable than null, so both
    // count as not loaded.
    if (!material || effectorResources->isErrorMaterial(material)) {
        r.coded(16, "Material \"%ls\" has not been loaded\n", r.value.c_str());
        return;
    }
    r.current->appearance = material;
}

// Folds only A to Z, so the result does not depend on the locale. The second argument must already
// be lower case, since only the first is folded.
bool sameWord(const std::wstring& word, const wchar_t* lower)
{
    std::wstring folded = word;
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    return folded == lower;
}

// "<particle system> [lasting <seconds>] [centered]".
void readExplosion(SubSystemsReader& r)
{
    std::vector<std::wstring> words;
    // A quoted name with blanks stays one word. From "Big Blast" lasting 3.5 centered come four
    // words, which set the system "Big Blast", 3.5 seconds and centered.
    tokenizeLine(r.value, words, TOKENIZE_QUOTED_RUNS | TOKENIZE_STRIP_QUOTES);
    if (words.empty()) {
        r.coded(181, "No particle system specified for Explosion\n");
        return;
    }
    float duration = 1.0f;
    bool centered = false;
    for (size_t i = 1; i < words.size(); ++i) {
        if (sameWord(words[i], L"lasting")) {
            if (i + 1 == words.size()) {
                // Without a number the whole line is given up, while a bad number or an unknown
                // word is only logged and the rest still counts.
                r.coded(182, "'lasting' requires a specified duration immediately afterwards\n");
                return;
            }
            // Steps over the number as well, so the loop does not report it as an unrecognized
            // word.
            const float seconds = parseFloat(words[++i]);
            // Accepts more than 0 and up to 120 seconds. Anything else leaves the duration as it
            // was, 1 second unless set earlier on the line.
            if (seconds > 0 && seconds <= 120)
                duration = seconds;
            else
                r.coded(178, "Invalid Duration \"%ls\". Must be non-zero, and less than 2 minutes.\n", words[i].c_str());
        } else if (sameWord(words[i], L"centered")) {
            centered = true;
        } else {
            r.coded(183, "Unrecognized word \"%ls\"\n", words[i].c_str());
        }
    }
    if (!effectorResources->isParticleSystemLoaded(words[0])) {
        r.coded(180, "Particle System \"%ls\" was not loaded\n", words[0].c_str());
        return;
    }
    // The definition is written only here, after every check, so a refused line leaves its
    // explosion as it was.
    r.current->explosion = toNarrow(words[0]);
    r.current->explosionDuration = duration;
    r.current->explosionCentered = centered;
}

void readAvailable(SubSystemsReader& r) { r.current->availability = std::make_unique<Formula>(makeFormula(r.value)); }

void readTags(SubSystemsReader& r)
{
    std::vector<std::wstring> tags;
    splitString(r.value, L',', tags);
    // Repeated Tags lines add to the same set. A tag that is already there is reported and changes
    // nothing.
    for (const std::wstring& tag : tags)
        if (!r.current->tags.insert(tag).second)
            logDataWarning(r.file, r.line, "S014", "Duplicate Tag \"%ls\"\n", tag.c_str());
}

// A decimal integer: leading blanks skipped, an optional sign, digits up to the first other character. Saturates
// instead of overflowing on a long run of digits.
int32_t readLevel(std::wstring_view text)
{
    size_t i = text.find_first_not_of(L" \t");
    if (i == std::wstring_view::npos)
        return 0;
    const bool negative = text[i] == L'-';
    if (text[i] == L'-' || text[i] == L'+')
        ++i;
    int64_t level = 0;
    // The sum is made in 64 bits and capped at each digit, so it cannot overflow however long the
    // text is. "99999999999" gives 2147483647, and with a minus sign -2147483647, which still
    // fits.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        level = std::min<int64_t>(level * 10 + (text[i] - L'0'), INT32_MAX);
    return int32_t(negative ? -level : level);
}

// "Technology level, ...": ties to technologies the registry knows; other names are ignored.
void readTiedTo(SubSystemsReader& r)
{
    std::vector<std::wstring> parts;
    splitString(r.value, L',', parts);
    for (const std::wstring& part : parts) {
        // The name ends at the first blank: "Lasers 3" ties to technology Lasers at level 3. A
        // part without a blank has no level and is passed over.
        const size_t blank = part.find(L' ');
        if (blank == std::wstring::npos)
            continue;
        research::IWebItemDesc* technology = findTechnology(part.substr(0, blank));
        if (!technology)
            continue;
        const int32_t level = readLevel(std::wstring_view(part).substr(blank + 1));
        // The technology makes the tie and frees it, while the definition keeps a pointer so that
        // a later System-Override can find the technologies to take its ties back from.
        r.current->ties.push_back(technology->addTie(r.current, level));
    }
}

bool onlyDigits(const std::wstring& text)
{
    return text.find_first_not_of(L"0123456789") == std::wstring::npos;
}

// Turns the place in the damage order into a number: Armor is -10, Hull 10, "Stage 3" is 3 and "7"
// is 7. A bare number may hold digits only, so "-7" is refused.
void readDamageOrder(SubSystemsReader& r)
{
    int32_t& order = r.current->damageOrder;
    if (r.value == L"Armor")
        order = -10;
    else if (r.value == L"Hull")
        order = 10;
    else if (r.value.compare(0, 6, L"Stage ") == 0)
        order = parseInt(std::wstring_view(r.value).substr(6));
    else if (onlyDigits(r.value))
        order = parseInt(r.value);
    else {
        // Lines that continue the refused key are dropped with it.
        r.state = SLS_Skip;
        r.coded(50, "Invalid destination (%ls) for '%ls'\n", r.value.c_str(), r.key.c_str());
    }
}

void readPreDamageOrder(SubSystemsReader& r) { r.current->preDamageOrder = parseInt(r.value); }

void readTickRate(SubSystemsReader& r)
{
    // The reader keeps this flag because the definition cannot tell: code 0 is also what "Always"
    // stores. openSystem clears it for each system.
    if (r.tickRateGiven) {
        r.coded(402, "Multiple TickRate definitions (only first is used)\n");
        return;
    }
    // Set before the value is checked, so even an invalid rate counts as the first one.
    r.tickRateGiven = true;
    static const wchar_t* const rates[] = {L"Always", L"10", L"4", L"2", L"1"};
    // The code stored is the place in the table and not the rate itself: "Always" is 0, "10" is 1
    // and "1" is 4. The text must match exactly.
    for (uint32_t code = 0; code < 5; ++code) {
        if (r.value == rates[code]) {
            r.current->tickRate = code;
            return;
        }
    }
    r.coded(401, "Invalid tick rate (must be: Always, 10, 4, 2, or 1)\n");
}

// Costs, Hints and Alters may start their list on their own line; the state opens only for a trailing ','.
template <bool (*read)(SubSystemsReader&, const std::wstring&), int state>
void openList(SubSystemsReader& r)
{
    if (read(r, r.value))
        r.state = state;
}

// Requires and Consumes only open their list and ignore a value on their own line. The items come
// from a "To Run" key or from the plain lines that follow.
void readRequires(SubSystemsReader& r) { r.state = SLS_Requirements; }
void readConsumes(SubSystemsReader& r) { r.state = SLS_Consumption; }

// "To Run" carries the items of an open Requires or Consumes.
void readToRun(SubSystemsReader& r)
{
    if (r.state != SLS_Requirements && r.state != SLS_Consumption) {
        // With neither list open the items have no target, so the lines that continue them are
        // skipped too.
        r.state = SLS_Skip;
        return;
    }
    // An empty "To Run" leaves the list open, so the next plain lines supply the items.
    if (r.value.empty())
        return;
    const bool more = r.state == SLS_Requirements ? readRequirementItems(r, r.value) : readConsumptionItems(r, r.value);
    if (!more)
        r.state = SLS_None;
}

// Known but not used. As a keyword it is not declared as a value named Emits, and its continuation
// lines are skipped.
void readEmits(SubSystemsReader& r) { r.state = SLS_Skip; }

const std::unordered_map<std::wstring, Handler>& keywords()
{
    // Keys are matched exactly, case included. A key not found here becomes a value of the
    // definition, so "tags" would declare a value with that name, and a new keyword takes its name
    // away from values.
    static const std::unordered_map<std::wstring, Handler> table = {
        {L"Name", readName},
        {L"Description", readDescription},
        {L"Appearance", readAppearance},
        {L"Explosion", readExplosion},
        {L"Available", readAvailable},
        {L"Tags", readTags},
        {L"Tied To", readTiedTo},
        {L"Equips To", readDamageOrder},
        {L"DamageOrder", readDamageOrder},
        {L"PreDamageOrder", readPreDamageOrder},
        {L"Tick Rate", readTickRate},
        {L"Costs", openList<readCostItems, SLS_Costs>},
        {L"Hints", openList<readHintItems, SLS_Hints>},
        {L"Alters", openList<readAlterItems, SLS_Alters>},
        {L"Requires", readRequires},
        {L"Consumes", readConsumes},
        {L"To Run", readToRun},
        {L"Provides", readProvides},
        {L"Triggerable", readTriggerable},
        {L"Emits", readEmits},
    };
    return table;
}

} // namespace

// True means that the key is a keyword, even if its handler refused the value. The caller declares
// a value only on false, so a bad keyword line never turns into one.
bool runSubSystemKeyword(SubSystemsReader& r)
{
    const auto& table = keywords();
    const auto at = table.find(r.key);
    if (at == table.end())
        return false;
    at->second(r);
    return true;
}
