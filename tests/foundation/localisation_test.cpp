// The locale table (English first, the chosen language on top) and the date text built from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/date_text.h"
#include "foundation/localisation.h"
#include "foundation/paths.h"
#include "tests/support/junk_files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

namespace {

// Checks how locale files become a lookup table and how date text is put together from it. The
// table lives outside the fixture, so SetUp writes a small English file and a German one and loads
// both before each test, and the tests then add to that table or replace it. The LocaleContent
// tests load the shipped English file instead and check that the keys they list have texts.
// DateTextTest builds on the same folder but swaps in a table of date words.
class LocalisationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = qvtest::makeTempDir("qvlocale");
        write("english.txt", "#a: One\n#only_en: English only\n");
        write("deutsch.txt", "#a: Eins\n");
        // Both files must exist before this call. The key #a is in both and shows which language
        // wins; #only_en is missing from the German file and shows what is left of the English
        // one.
        loadLocaleTables("deutsch", dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path dir;
};

TEST_F(LocalisationTest, ChosenLanguageOverridesEnglishKeyByKey)
{
    EXPECT_EQ(translate(L"#a"), L"Eins");
    EXPECT_EQ(translate(L"#only_en"), L"English only");
    EXPECT_EQ(translate(L"#zzz"), L"#zzz") << "a missing key shows as itself";

    loadLocaleTables("english", dir.string());
    EXPECT_EQ(translate(L"#a"), L"One") << "a fresh load starts from English again";
}

TEST_F(LocalisationTest, EntryLineRules)
{
    // These are C++ literals, so a doubled backslash is one in the file: "\\\n" is a backslash
    // before a line end, which joins the next line, while "\\n" is a backslash and the letter n,
    // which the loader turns into a line break.
    const std::string path = write("rules.txt",
                                   "#b: first \\\n"
                                   "second\n"
                                   "#c: \"  padded  \"\n"
                                   "#d: a\\nb\n"
                                   "#e: one\\\n"
                                   "two: still text\\\n"
                                   "three\n"
                                   "no colon is ignored\n"
                                   "#f: old\n"
                                   "#f: new\n"
                                   "#g: \"half\n"
                                   "#h: tab\\there // the comment goes\n"
                                   "#i: \"quoted\"\\\n"
                                   "#j: after\n"
                                   "#k: \"slash\\\"\n");
    ASSERT_TRUE(loadLocaleFile(path, false));
    // A joined line is plain text even when it looks like an entry: "two:" stays inside #e, and
    // "#j: after" becomes part of #i. Quotes are removed only as a pair around the whole text, so
    // #g keeps its single one and #i, which no longer ends in a quote, keeps both.
    const struct {
        const wchar_t* key;
        const wchar_t* text;
    } cases[] = {
        {L"#b", L"first second"},
        {L"#c", L"  padded  "},
        {L"#d", L"a\nb"},
        {L"#e", L"onetwo: still textthree"},
        {L"#f", L"new"},
        {L"#g", L"\"half"},
        {L"#h", L"tab#tab#here"},
        {L"#i", L"\"quoted\"#j: after"}, // a final '\' continues even after a quote
        {L"#k", L"slash\\"},             // quotes go first, and a backslash at the very end stays
        {L"#a", L"Eins"},                // loaded without clearing
    };
    for (const auto& c : cases)
        EXPECT_EQ(translate(c.key), c.text) << c.key;
    // A missing key comes back as itself, so getting the same text back shows that the line was
    // not stored with some other text.
    EXPECT_EQ(translate(L"no colon is ignored"), L"no colon is ignored");
}

TEST_F(LocalisationTest, Utf16LocaleFileReadsLikeUtf8)
{
    // The first unit is the byte order mark. The hex escape ends at '#', which is not a hex digit;
    // a key starting with a letter from a to f would be swallowed by it.
    const std::u16string units = u"\xFEFF#m: Gr\u00fc\u00dfe\r\n";
    // The length is passed explicitly because each ASCII character has a zero high byte, where a
    // plain C string would end.
    std::string bytes(reinterpret_cast<const char*>(units.data()), units.size() * 2); // little-endian host
    ASSERT_TRUE(loadLocaleFile(write("utf16.txt", bytes), true));
    EXPECT_EQ(translate(L"#m"), L"Gr\u00fc\u00dfe");
    EXPECT_EQ(translate(L"#a"), L"#a") << "the clear flag emptied the table";
}

TEST_F(LocalisationTest, UnreadableFileIsLoggedAndLeavesTheTable)
{
    qvtest::LogCapture log;
    const std::string missing = (dir / "klingon.txt").string();
    // The clear flag is set, yet #a survives below: the table may be emptied only once the file
    // has been read. The message is compared whole, so its wording here and in the loader must
    // change together.
    EXPECT_FALSE(loadLocaleFile(missing, true));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Unabled to load locale file " + missing + "\n"});
    EXPECT_EQ(translate(L"#a"), L"Eins");
}

TEST_F(LocalisationTest, CheckLocalize)
{
    // The result tells whether the text starts with '#', not whether a translation was found:
    // "#zzz" gives true and stays unchanged, while a leading space already makes it plain text.
    const struct {
        const wchar_t* text;
        bool result;
        const wchar_t* after;
    } cases[] = {
        {L"#a", true, L"Eins"}, {L"#zzz", true, L"#zzz"}, {L"abc", false, L"abc"}, {L"", false, L""},
        {L" #a", false, L" #a"},
    };
    for (const auto& c : cases) {
        std::wstring text = c.text;
        EXPECT_EQ(checkLocalize(text), c.result) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
}

TEST_F(LocalisationTest, MissBufferBelongsToItsThread)
{
    // Kept as a reference on purpose of the check: a missed key is returned from a buffer, and a
    // copy would hide another thread writing over it.
    const std::wstring& mine = translate(L"#main_thread_miss");
    std::wstring other;
    qvtest::TestThread([&] { other = translate(L"#worker_miss"); }).join();
    EXPECT_EQ(mine, L"#main_thread_miss") << "a miss on another thread must not overwrite this one";
    EXPECT_EQ(other, L"#worker_miss");
    // The inner result is that buffer itself, so the outer call must cope with an argument that
    // aliases the place it writes to.
    EXPECT_EQ(translate(translate(L"#again")), L"#again") << "a miss may be translated again";
}


// A locale file of junk (random bytes, an image, nothing) costs one line naming it, never silence.
TEST_F(LocalisationTest, AJunkLocaleFileSaysSoOnce)
{
    for (const qvtest::JunkFile& junk : qvtest::junkFiles()) {
        SCOPED_TRACE(junk.kind);
        const std::string path = write("deutsch.txt", junk.bytes);
        qvtest::LogCapture log;
        // Loading without clearing keeps the earlier entries, which is why the English text can
        // still be checked after the last junk file.
        loadLocaleFile(path, false);
        ASSERT_EQ(log.lines().size(), 1u) << log.text();
        EXPECT_NE(log.text().find(path), std::string::npos) << log.text();
    }
    EXPECT_EQ(translate(L"#only_en"), L"English only");
}
TEST(LocaleContent, ShippedEnglishHasTheDateKeys)
{
    // Clearing first keeps entries left by earlier tests from hiding a key that the shipped file
    // lacks.
    ASSERT_TRUE(loadLocaleFile(joinPath(qvtest::sourceDir().string(), "Locales/english.txt"), true));
    for (unsigned month = 1; month <= 12; ++month)
        EXPECT_NE(monthName(month).front(), L'#') << month;
    for (const wchar_t* key : {L"#num_sufx_st", L"#num_sufx_nd", L"#num_sufx_rd", L"#num_sufx_th", L"#hour_am",
                               L"#hour_pm"})
        EXPECT_NE(translate(key), key);
}

// The texts the engine puts into empire messages: a missing one leaves its key, whose lone '#' would start markup
// and turn every later message in the log inside out.
TEST(LocaleContent, ShippedEnglishHasEveryMessageText)
{
    ASSERT_TRUE(loadLocaleFile(joinPath(qvtest::sourceDir().string(), "Locales/english.txt"), true));
    for (const wchar_t* key :
         {L"#EM_Built", L"#EM_Contact", L"#EM_StructUnlocked", L"#EM_SubSysUnlocked", L"#EM_Researched", L"#EM_Res_to",
          L"#EM_Res_level", L"#EM_ResLink", L"#EM_Res_and", L"#EM_ResLinkDead", L"#EM_Res_research", L"#EM_The",
          L"#EM_SysAttacked", L"#EM_Trty_accepted", L"#EM_Trty_rejected", L"#EM_Trty_proposal", L"#EM_SpaceFlight",
          L"#EM_PlanetLost", L"#EM_Colonize", L"#retrofit", L"#ship", L"#EM_WarWith", L"#EM_PeaceWith",
          L"#EM_Trty_signed", L"#EM_Trty_fulfilled", L"#EM_Trty_broken"}) {
        const std::wstring text = translate(key);
        EXPECT_NE(text, key);
        EXPECT_EQ(text.find(L'#'), std::wstring::npos) << text;
    }
}

TEST(LocaleContent, DefaultLanguageIsEnglishWithoutTheMarker)
{
    EXPECT_EQ(pickDefaultLocale(), "english"); // the tests run in the build folder, whose Locales has no marker
}

class DateTextTest : public LocalisationTest {
protected:
    void SetUp() override
    {
        // The base SetUp creates the folder that write() needs, so it has to run first. The load
        // after it clears the table, leaving only the date words; July is absent, which the
        // missing month check relies on.
        LocalisationTest::SetUp();
        ASSERT_TRUE(loadLocaleFile(write("dates.txt", "#month_3: March\n#month_12: December\n"
                                                      "#num_sufx_st: st\n#num_sufx_nd: nd\n#num_sufx_rd: rd\n"
                                                      "#num_sufx_th: th\n#hour_am: am\n#hour_pm: pm\n"),
                                   true));
    }
    static std::tm at(int year, int month, int day, int hour, int minute)
    {
        std::tm t{};
        // std::tm counts years from 1900 and months from 0, so March 2024 is stored as year 124
        // and month 2.
        t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day, t.tm_hour = hour, t.tm_min = minute;
        return t;
    }
};

TEST_F(DateTextTest, OrdinalSuffixes)
{
    // 11, 12 and 13 take "th" although they end in 1, 2 and 3; from 21 on the last digit decides
    // again.
    const struct {
        unsigned day;
        const wchar_t* suffix;
    } cases[] = {{1, L"st"},  {2, L"nd"},  {3, L"rd"},  {4, L"th"},  {11, L"th"}, {12, L"th"},
                 {13, L"th"}, {21, L"st"}, {22, L"nd"}, {23, L"rd"}, {30, L"th"}, {31, L"st"}};
    for (const auto& c : cases)
        EXPECT_EQ(ordinalSuffix(c.day), c.suffix) << c.day;
}

TEST_F(DateTextTest, FormatDateTime)
{
    // Hour 0 shows as 12 am and hour 12 as 12 pm, while 23 becomes 11 pm. Minutes are padded to
    // two digits, so 5 reads as 05.
    EXPECT_EQ(formatDateTime(at(2024, 3, 3, 0, 5)), L"March 3rd, 2024, 12:05 am");
    EXPECT_EQ(formatDateTime(at(2024, 3, 12, 12, 30)), L"March 12th, 2024, 12:30 pm");
    EXPECT_EQ(formatDateTime(at(1999, 12, 31, 23, 59)), L"December 31st, 1999, 11:59 pm");
    EXPECT_EQ(formatDateTime(at(2031, 7, 22, 11, 0)), L"#month_7 22nd, 2031, 11:00 am")
        << "a missing month name shows its key while the other parts still translate";
    EXPECT_FALSE(formatDateTime().empty());
}

}
