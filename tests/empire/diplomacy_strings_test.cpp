// The diplomacy text table: its loader's error lines, the template parser, the texts made from it, and the
// game's own file.
#include <gtest/gtest.h>

#include "empire/diplomacy/internal/diplomacy_strings.h"
#include "empire/diplomacy/internal/diplomacy_types.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/log_capture.h"

namespace qvtest {
namespace {

// Writes small template files, loads them into the one diplomacy text table and compares the texts
// and error lines that come out. A test calls load, which fills the table and logs faulty lines,
// then say, which picks a template by topic, mood and attitude and fills in the names. The table
// belongs to no object, so the destructor clears it for the next test. A derived fixture loads the
// game's own file instead.
class DiplomacyStrings : public ::testing::Test {
protected:
    DiplomacyStrings()
    {
        speaker.name = L"Vask";
        speaker.emperor.name = L"Oru";
        listener.name = L"Tellin";
        listener.emperor.name = L"Amsa";
    }
    ~DiplomacyStrings() override { clearDiplomacyStrings(); }

    // Loads the lines as the file "d.txt" and returns its path.
    std::string load(const std::string& lines)
    {
        const std::string path = data.write("d.txt", lines);
        loadDiplomacyStrings(path);
        return path;
    }
    // A null `extra` asks for a text that needs no inserted words; a pointer supplies the words
    // for [s1]. An empty result means that no template fits.
    std::wstring say(int topic, int mood = DM_Neutral, int attitude = DA_Neutral, const std::wstring* extra = nullptr)
    {
        return makeDiplomacyText(&speaker, &listener, topic, mood, attitude, extra);
    }

    DataFolder data;
    LogCapture log;
    empire speaker{empire::PlaceholderTag{}};
    empire listener{empire::PlaceholderTag{}};
};

TEST_F(DiplomacyStrings, EachFaultyLineIsReportedWithItsCodeAndSkipped)
{
    const std::string path = load("Mood: Neutral\n"              // 1: no topic yet
                                  "Topic: Gossip\n"              // 2
                                  "Topic: War\n"                 // 3
                                  "Attitude: Neutral\n"          // 4: no mood yet
                                  "Response: too early\n"        // 5
                                  "Mood: Sulky\n"                // 6
                                  "Mood: Angry\n"                // 7
                                  "Attitude: Sly\n"              // 8
                                  "// a comment line\n"         // 9
                                  "Attitude: Evil\n"             // 10
                                  "topic: War\n"                 // 11: keys are compared exactly
                                  "no colon here is skipped\n"   // 12
                                  "Response: War, says [thisEmpire].\n");
    const std::vector<std::string> expected = {
        path + "(1) error D002: A topic must be specified before moods\n",
        path + "(2) error D001: Invalid topic name 'Gossip'\n",
        path + "(4) error D004: A mood must be specified before attitudes\n",
        path + "(5) error D006: Must define a Topic, Mood, and Attitude before a Response\n",
        path + "(6) error D003: Invalid mood 'Sulky'\n",
        path + "(8) error D005: Invalid attitude 'Sly'\n",
        path + "(11) error D007: Unrecognized key 'topic'\n",
    };
    EXPECT_EQ(log.lines(), expected);
    EXPECT_EQ(say(DT_War, DM_Angry, DA_Aggressive), L"War, says Vask.") << "the good lines still count";
}

TEST_F(DiplomacyStrings, PlaceholdersAreFilledAndOtherBracketsKept)
{
    // Names in the file differ from the enumerators: Greeting fills DT_Greetings, Good is
    // DA_Passive, and Request fills DT_Trade, which is why DT_Request has no text below.
    load("Topic: Greeting\nMood: Happy\nAttitude: Good\n"
         "Response: [thisEmpireRuler] of [thisEmpire] to [otherEmpireRuler] of [otherEmpire]!\n"
         "Topic: Trade\nMood: Neutral\nAttitude: Neutral\n"
         "Response: [wares] for [otherEmpire] [half\n"
         "Topic: Request\n"
         "Response: Give us [s1], [otherEmpire].\n"
         "Response: [s2] is never said\n");
    EXPECT_EQ(say(DT_Greetings, DM_Happy, DA_Passive), L"Oru of Vask to Amsa of Tellin!");
    EXPECT_EQ(say(DT_Trade), L"[wares] for Tellin [half") << "an unknown token and an unclosed bracket are text";
    const std::wstring ore = L"ore";
    EXPECT_EQ(say(DT_Trade, DM_Neutral, DA_Neutral, &ore), L"Give us ore, Tellin.")
        << "a Topic line keeps the mood and attitude chosen under the topic before it";
    EXPECT_EQ(say(DT_Request, DM_Neutral, DA_Neutral, &ore), L"");
    EXPECT_EQ(say(DT_Greetings, DM_Happy, DA_Passive, &ore), L"Oru of Vask to Amsa of Tellin!")
        << "without a template for the text, one without it is used and the text dropped";
    // Templates are drawn at random, so one draw proves little. If the [s2] line were one of two
    // equal candidates, 40 draws would miss it about once in 10^12 runs.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(say(DT_Trade), L"[wares] for Tellin [half") << "a template with [s2] is never picked";
    EXPECT_EQ(log.text(), "");
}

TEST_F(DiplomacyStrings, MissingTemplatesGiveAnEmptyText)
{
    load("Topic: Threat\nMood: Angry\nAttitude: Evil\nResponse: Beware.\n"
         "Topic: Demands\nMood: Angry\nAttitude: Evil\nResponse: Beware!\n");
    for (int i = 0; i < 40; ++i) {
        const std::wstring text = say(DT_Demand, DM_Angry, DA_Aggressive);
        EXPECT_TRUE(text == L"Beware." || text == L"Beware!") << "Threat and Demands fill one topic";
    }
    // There is no falling back to another mood: the templates are Angry, so Happy finds nothing.
    EXPECT_EQ(say(DT_Demand, DM_Happy, DA_Aggressive), L"");
    EXPECT_EQ(say(DT_Peace), L"");
    // DT_Count is one past the last topic, and the next line goes below zero; both must give an
    // empty text instead of reading outside the table.
    EXPECT_EQ(say(DT_Count), L"");
    EXPECT_EQ(say(-1, -1, 7), L"");
    // Only the first six characters are compared, as either "Beware." or "Beware!" may be drawn.
    // Neither has a placeholder, so the missing empires are not needed.
    EXPECT_EQ(makeDiplomacyText(nullptr, nullptr, DT_Demand, DM_Angry, DA_Aggressive, nullptr).substr(0, 6), L"Beware");
}

TEST_F(DiplomacyStrings, AFileThatCannotBeReadLeavesTheTableEmpty)
{
    // This first load puts a War text in the table, so the empty answer below shows that the
    // failed load removed it.
    load("Topic: War\nMood: Neutral\nAttitude: Neutral\nResponse: War.\n");
    loadDiplomacyStrings("no such file.txt");
    EXPECT_EQ(log.text(), "Failed to load file: no such file.txt\n");
    EXPECT_EQ(say(DT_War), L"") << "a reload starts from an empty table";
}

class GameDiplomacyStrings : public DiplomacyStrings {
protected:
    // The base part is built first, so the log capture is already listening when the game's file
    // is loaded, and its errors would show in the test.
    GameDiplomacyStrings() { loadDiplomacyStrings((sourceDir() / "Game Data/diplomacy_strings.txt").string()); }
};

TEST_F(GameDiplomacyStrings, EveryTopicHasANeutralTextAndAnswersHaveTheirTone)
{
    EXPECT_EQ(log.text(), "");
    for (int topic = 0; topic < DT_Count; ++topic) {
        SCOPED_TRACE(topic);
        // No extra text is passed, so each topic needs a Neutral template that does without [s1].
        const std::wstring text = say(topic);
        EXPECT_NE(text, L"");
        EXPECT_EQ(text.find(L'['), std::wstring::npos) << "every placeholder is filled";
    }
    EXPECT_NE(say(DT_Accept, DM_Neutral, DA_Aggressive), L"") << "the answer of a finished message";
    EXPECT_NE(say(DT_Reject, DM_Neutral, DA_Aggressive), L"");
}

} // namespace
} // namespace qvtest
