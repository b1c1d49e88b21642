// The console: splitting a line into arguments, running it, the line buffer with its scroll state, wrapping, the
// built-in commands, and the log sink from several threads.
#include <gtest/gtest.h>

#include <thread>

#include "controls/console.h"
#include "tests/support/test_thread.h"

namespace {

// Holds the arguments of the latest call alone. It is a global because the handler below is a
// plain function, and it keeps its value from one test to the next.
std::vector<std::wstring> received;
void recordArguments(const std::vector<std::wstring>& arguments) { received = arguments; }

std::wstring lastLine()
{
    // An empty buffer gives an empty text, because back() on an empty vector is undefined.
    const std::vector<std::wstring> lines = consoleLines();
    return lines.empty() ? L"" : lines.back();
}

// The newest line the view shows at its bottom.
std::wstring bottomLine()
{
    // maximum - position is how many lines the view is scrolled back. With 500 lines and a view 7
    // back, the index is 500 - 1 - 7 = 492. The buffer must hold a line, or the index wraps below
    // zero.
    const std::vector<std::wstring> lines = consoleLines();
    const ConsoleScroll scroll = consoleScroll();
    return lines[lines.size() - 1 - size_t(scroll.maximum - scroll.position)];
}

class Console : public testing::Test {
protected:
    void SetUp() override
    {
        initConsole(); // no engine device: the buffer and the commands without a window
        // There is no window to give the view a height, so it is set here and the scroll range is
        // the same in each test of the fixture.
        setConsoleVisibleLines(20);
    }
};

TEST(ConsoleArguments, SpacesSplitAndQuotesGroup)
{
    using Args = std::vector<std::wstring>;
    // A quote at the start of an argument is dropped and groups up to the next quote. In x ab"c
    // d"e the quote comes in mid-word: it stays as a character, yet the space after it no longer
    // splits, and the closing quote ends the argument, leaving e on its own. A tab does not
    // separate, and a lone quote at the end still gives an empty argument.
    const struct {
        const wchar_t* line;
        Args arguments;
    } cases[] = {
        {L"say \"hello world\"", {L"say", L"hello world"}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"x ab\"c d\"e", {L"x", L"ab\"c d", L"e"}},
        {L"  SAY   hello\tthere  ", {L"SAY", L"hello\tthere"}},
        {L"a \"", {L"a", L""}},
        {L"a \"open to the end", {L"a", L"open to the end"}},
        {L"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitConsoleArguments(c.line), c.arguments) << std::string(c.line, c.line + wcslen(c.line));
}

TEST_F(Console, CommandsRunByNameInAnyCaseAndUnknownOnesAreReported)
{
    registerConsoleCommand(L"Say", recordArguments, L"say ... - says");
    runConsoleCommand(L"SAY Hello \"big world\"", true);
    // The name is matched without regard to case, but the handler gets it as it was typed.
    EXPECT_EQ(received, (std::vector<std::wstring>{L"SAY", L"Hello", L"big world"}));
    EXPECT_EQ(consoleLines().back(), L"> SAY Hello \"big world\"");

    runConsoleCommand(L"sing loud", false);
    EXPECT_EQ(lastLine(), L"Unrecognized console commmand \"sing\"");
    // Clearing first lets the whole buffer be compared. A line of spaces splits into no arguments,
    // so there is no name to look up or to report as unknown.
    clearConsoleLines();
    runConsoleCommand(L"    ", true);
    EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L">     "})) << "only the echo";

    // The same name in another case replaces the earlier handler instead of adding a second entry,
    // and a null handler leaves its name unknown.
    registerConsoleCommand(L"SAY", [](const std::vector<std::wstring>&) { consolePrint(L"replaced"); }, L"");
    registerConsoleCommand(L"", recordArguments, L"no name");
    registerConsoleCommand(L"mute", nullptr, L"no handler");
    runConsoleCommand(L"say", false);
    EXPECT_EQ(lastLine(), L"replaced");
    runConsoleCommand(L"mute", false);
    EXPECT_EQ(lastLine(), L"Unrecognized console commmand \"mute\"");
}

TEST_F(Console, PasswordsAreLeftOutOfTheEcho)
{
    clearConsoleLines();
    runConsoleCommand(L"upload_design \"My Ship\" pilot s3cret", true);
    runConsoleCommand(L"remote s3cret kick 4", true);
    // Looks at every line in the buffer, so a reply that repeats the password fails as well as an
    // echo.
    for (const std::wstring& line : consoleLines())
        EXPECT_EQ(line.find(L"s3cret"), std::wstring::npos) << "echoed: " << line.size();
    EXPECT_EQ(consoleLines().front(), L"> upload_design \"My Ship\" pilot");
}

TEST_F(Console, PrintEndsTheLineAndPrintStringContinuesIt)
{
    clearConsoleLines();
    // consolePrint ends the line after its text, so a text with its own line end gives "abc" and
    // an empty line. The next two calls build "abcdef". "one\n\ntwo" closes two lines and leaves
    // "two" open, which "three" then joins and closes.
    consolePrint(L"abc\n");
    consolePrintString(L"abc");
    consolePrintString(L"def\n");
    consolePrintString(L"one\n\ntwo");
    consolePrint(L""); // an empty text changes nothing, not even the open line
    consolePrint(L"three");
    consolePrint(L"four");
    EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L"abc", L"", L"abcdef", L"one", L"", L"twothree", L"four"}));
}

TEST_F(Console, TheOldestLineGoesAndAScrolledBackViewStaysOnItsText)
{
    clearConsoleLines();
    for (int i = 0; i < 500; ++i)
        consolePrint(L"line " + std::to_wstring(i));
    ASSERT_EQ(consoleLines().size(), 500u);
    EXPECT_EQ(bottomLine(), L"line 499") << "the view follows the newest line";
    setConsoleScrollPosition(consoleScroll().maximum - 7);
    const std::wstring shown = bottomLine();
    consolePrint(L"line 500");
    EXPECT_EQ(consoleLines().size(), 500u);
    EXPECT_EQ(consoleLines().front(), L"line 1");
    EXPECT_EQ(bottomLine(), shown);
    // Going back to the maximum makes the view follow new lines again.
    setConsoleScrollPosition(consoleScroll().maximum);
    consolePrint(L"line 501");
    EXPECT_EQ(bottomLine(), L"line 501");
}

TEST(ConsoleWrap, LinesWiderThanTheViewAreCut)
{
    const auto tenPixels = [](wchar_t) { return 10; };
    std::vector<std::wstring> rows;
    // The width comes from a callback, so no font is needed. At 10 pixels a character, 574 pixels
    // hold at most 57; where the cut falls below that is left open, but no character may be lost.
    wrapConsoleText(std::wstring(100, L'x'), 574, tenPixels, rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].size() + rows[1].size(), 100u);
    EXPECT_LE(rows[0].size() * 10, 574u);
    // The same vector is passed again after holding two rows, so the wrap must replace its
    // contents and not add to them.
    wrapConsoleText(std::wstring(57, L'x'), 574, tenPixels, rows);
    EXPECT_EQ(rows.size(), 1u) << "570 pixels fit";
    wrapConsoleText(L"", 574, tenPixels, rows);
    EXPECT_EQ(rows, std::vector<std::wstring>{L""});
    // Each row takes at least one character even when it does not fit; otherwise the wrap could
    // not move on.
    wrapConsoleText(L"WW", 5, [](wchar_t) { return 9; }, rows);
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"W", L"W"})) << "a character wider than the view still shows";
    int measured = 0;
    // The comma expression counts the call and then gives 7 as the width. Measuring a row again
    // from its start would push the count over 300.
    wrapConsoleText(std::wstring(300, L'y'), 100, [&measured](wchar_t) { return ++measured, 7; }, rows);
    EXPECT_EQ(measured, 300) << "each character measured once";
}

TEST_F(Console, FindListAndClear)
{
    clearConsoleLines();
    runConsoleCommand(L"find", false);
    EXPECT_EQ(lastLine(), L"find ... - Searches for all functions containing any of the arguments");
    runConsoleCommand(L"find zzz", false);
    EXPECT_EQ(lastLine(), L"No functions found");
    consolePrintString(L"next");
    EXPECT_EQ(lastLine(), L"next") << "its line end closed the line";

    registerConsoleCommand(L"zzq_alpha", recordArguments, L"zzq_alpha - first");
    registerConsoleCommand(L"zzq_beta", recordArguments, L"");
    clearConsoleLines();
    // find_all wants both parts in the name: zzq_beta has zzq but no al, so it is left out.
    runConsoleCommand(L"find_all zzq al", false);
    EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L"zzq_alpha", L"  zzq_alpha - first"}));
    clearConsoleLines();
    runConsoleCommand(L"find zzq_be zzq_al", false);
    EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L"zzq_alpha", L"  zzq_alpha - first", L"zzq_beta"}))
        << "in the table's order; no help line for an empty help";
    clearConsoleLines();
    runConsoleCommand(L"find_all", false);
    EXPECT_EQ(lastLine(), L"find_all ... - Searches for all functions containing all of the arguments");
    clearConsoleLines();
    runConsoleCommand(L"LIST", false);
    // A lower bound, because commands registered by other tests may still be in the table.
    EXPECT_GE(consoleLines().size(), 8u);
    runConsoleCommand(L"clear", false);
    EXPECT_TRUE(consoleLines().empty());
    consolePrint(L"first");
    EXPECT_EQ(consoleLines(), std::vector<std::wstring>{L"first"});
}

TEST_F(Console, TheLogSinkDecodesAndTakesLinesFromManyThreads)
{
    clearConsoleLines();
    // The bytes are UTF-8: c3 a9 is U+00E9 and e2 82 ac is U+20AC. The line end closes the line
    // without leaving an empty one after it, or lastLine would be empty.
    consoleLogSink("caf\xc3\xa9 \xe2\x82\xac\n");
    EXPECT_EQ(lastLine(), L"caf\u00e9 \u20ac");
    clearConsoleLines();
    std::vector<qvtest::TestThread> threads;
    // Four threads with 100 lines each make 400, fewer than the 500 the buffer keeps, so no line
    // is pushed out and the count can be exact.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 100; ++i)
                consoleLogSink("a whole log line\n");
        });
    for (qvtest::TestThread& thread : threads)
        thread.join();
    const std::vector<std::wstring> lines = consoleLines();
    EXPECT_EQ(lines.size(), 400u) << "no line torn or joined";
    for (size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], L"a whole log line");
}

}
