// The diplomacy text table: its loader with the template parser, and the text builder.
#include "empire/diplomacy/internal/diplomacy_strings.h"

#include <array>
#include <string_view>
#include <vector>

#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/empire.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace {

// What a segment of a template expands to.
enum SegmentKind : int {
    plainText = 0,
    thisEmpireName,
    thisEmpireRuler,
    otherEmpireName,
    otherEmpireRuler,
    extraText1,
    extraText2,
    extraText3,
    segmentKindCount
};

// Each placeholder as written in the file, by kind (plain text has none).
constexpr std::array<std::wstring_view, segmentKindCount> placeholders = {
    L"", L"[thisEmpire]", L"[thisEmpireRuler]", L"[otherEmpire]", L"[otherEmpireRuler]", L"[s1]", L"[s2]", L"[s3]"};
// A list one short still compiles (the rest is empty), and a kind without its text is never found.
consteval bool everyPlaceholderIsWritten()
{
    for (int kind = thisEmpireName; kind < segmentKindCount; ++kind)
        if (placeholders[size_t(kind)].empty())
            return false;
    return true;
}
static_assert(everyPlaceholderIsWritten(), "every placeholder kind has its text");

struct Segment {
    int kind = plainText;
    std::wstring text; // plain text only
};
using TextTemplate = std::vector<Segment>;

// The templates of one (topic, mood, attitude), by the number of caller texts they use (0 to 3).
struct AttitudeTable {
    std::array<std::vector<TextTemplate>, 4> byCount;
};
struct MoodTable {
    std::array<AttitudeTable, diploAttitudeCount> attitudes;
};
struct TopicTable {
    std::array<MoodTable, diploMoodCount> moods;
};

// Written by the loader only, read-only afterwards.
std::array<TopicTable, DT_Count> textTable;

struct NamedValue {
    std::wstring_view name;
    int value;
};

constexpr NamedValue topicNames[] = {
    {L"Greeting", DT_Greetings}, {L"Threat", DT_Demand},        {L"Demands", DT_Demand},   {L"Treaty", DT_Treaty},
    {L"Alliance", DT_Alliance},  {L"Trade", DT_Trade},          {L"Peace Treaty", DT_Peace}, {L"War", DT_War},
    {L"Request", DT_Request},    {L"Appease", DT_Appease},      {L"Acceptance", DT_Accept}, {L"Refusal", DT_Reject},
};
constexpr NamedValue moodNames[] = {{L"Neutral", DM_Neutral}, {L"Angry", DM_Angry}, {L"Happy", DM_Happy}};
constexpr NamedValue attitudeNames[] = {{L"Neutral", DA_Neutral}, {L"Good", DA_Passive}, {L"Evil", DA_Aggressive}};

// The value of an exactly matching name, or -1.
template <size_t N>
int valueOf(const NamedValue (&names)[N], const std::wstring& name)
{
    for (const NamedValue& entry : names)
        if (entry.name == name)
            return entry.value;
    return -1;
}

// The kind of a bracketed token, brackets included; plainText when it is no placeholder.
int placeholderKind(std::wstring_view token)
{
    for (int kind = thisEmpireName; kind < segmentKindCount; ++kind)
        if (placeholders[size_t(kind)] == token)
            return kind;
    return plainText;
}

// Splits a response into segments; `count` becomes the highest N of the "[sN]" it uses.
TextTemplate parseTemplate(const std::wstring& value, int& count)
{
    TextTemplate segments;
    count = 0;
    size_t at = 0;
    for (;;) {
        const size_t open = value.find(L'[', at);
        const size_t close = open == std::wstring::npos ? open : value.find(L']', open);
        if (close == std::wstring::npos)
            break;
        segments.push_back({plainText, value.substr(at, open - at)});
        const std::wstring_view token(value.data() + open, close + 1 - open);
        const int kind = placeholderKind(token);
        if (kind == plainText)
            segments.back().text += token; // an unknown token stays in the text that came before it
        else
            segments.push_back({kind, {}});
        if (kind >= extraText1)
            count = std::max(count, kind - extraText1 + 1);
        at = close + 1;
    }
    if (at < value.size())
        segments.push_back({plainText, value.substr(at)});
    return segments;
}

// The loader's current selections; a new topic keeps the mood and attitude chosen under the one before.
struct Selection {
    TopicTable* topic = nullptr;
    MoodTable* mood = nullptr;
    AttitudeTable* attitude = nullptr;
};

void readLine(const KeyValueLine& line, Selection& at)
{
    if (!line.keyed)
        return;
    const std::wstring& key = line.key;
    const std::wstring& value = line.value;
    const char* file = line.file;
    const int number = line.line;
    if (key == L"Topic") {
        const int topic = valueOf(topicNames, value);
        if (topic < 0)
            logDataError(file, number, "D001", "Invalid topic name '%ls'\n", value.c_str());
        else
            at.topic = &textTable[size_t(topic)];
    } else if (key == L"Mood") {
        const int mood = valueOf(moodNames, value);
        if (!at.topic)
            logDataError(file, number, "D002", "A topic must be specified before moods\n");
        else if (mood < 0)
            logDataError(file, number, "D003", "Invalid mood '%ls'\n", value.c_str());
        else
            at.mood = &at.topic->moods[size_t(mood)];
    } else if (key == L"Attitude") {
        const int attitude = valueOf(attitudeNames, value);
        if (!at.mood)
            logDataError(file, number, "D004", "A mood must be specified before attitudes\n");
        else if (attitude < 0)
            logDataError(file, number, "D005", "Invalid attitude '%ls'\n", value.c_str());
        else
            at.attitude = &at.mood->attitudes[size_t(attitude)];
    } else if (key == L"Response") {
        if (!at.topic || !at.mood || !at.attitude) {
            logDataError(file, number, "D006", "Must define a Topic, Mood, and Attitude before a Response\n");
            return;
        }
        int count = 0;
        TextTemplate parsed = parseTemplate(value, count);
        at.attitude->byCount[size_t(count)].push_back(std::move(parsed));
    } else {
        logDataError(file, number, "D007", "Unrecognized key '%ls'\n", key.c_str());
    }
}

const std::vector<TextTemplate>* templatesFor(int topic, int mood, int attitude, bool withExtra)
{
    if (!isDiploTopic(topic) || mood < 0 || mood >= diploMoodCount || attitude < 0 || attitude >= diploAttitudeCount)
        return nullptr;
    const AttitudeTable& table = textTable[size_t(topic)].moods[size_t(mood)].attitudes[size_t(attitude)];
    if (withExtra && !table.byCount[1].empty())
        return &table.byCount[1];
    return &table.byCount[0];
}

void appendSegment(std::wstring& out, const Segment& segment, const empire* speaker, const empire* other,
                   const std::wstring* extra)
{
    switch (segment.kind) {
    case plainText: out += segment.text; break;
    case thisEmpireName: if (speaker) out += speaker->name; break;
    case thisEmpireRuler: if (speaker) out += speaker->emperor.name; break;
    case otherEmpireName: if (other) out += other->name; break;
    case otherEmpireRuler: if (other) out += other->emperor.name; break;
    case extraText1: if (extra) out += *extra; break;
    default: break; // "[s2]" and "[s3]" are never filled
    }
}

} // namespace

void clearDiplomacyStrings() { textTable = {}; }

void loadDiplomacyStrings(const std::string& path)
{
    clearDiplomacyStrings();
    KeyValueFile lines;
    if (!lines.read(path)) {
        logError("Failed to load file: %s\n", path.c_str());
        return;
    }
    Selection at;
    lines.forEachLine([&](const KeyValueLine& line) { readLine(line, at); });
}

std::wstring makeDiplomacyText(const empire* speaker, const empire* other, int topic, int mood, int attitude,
                               const std::wstring* extra)
{
    const std::vector<TextTemplate>* list = templatesFor(topic, mood, attitude, extra != nullptr);
    if (!list || list->empty())
        return {};
    const TextTemplate& chosen = (*list)[size_t(rand15() >> 2) % list->size()];
    std::wstring text;
    for (const Segment& segment : chosen)
        appendSegment(text, segment, speaker, other, extra);
    return text;
}
