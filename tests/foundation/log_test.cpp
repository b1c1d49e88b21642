// The log's level filter and sink table, and the tests' shared capture of it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"

namespace {
std::vector<std::string> sinkA, sinkB;
void collectA(const char* text) { sinkA.emplace_back(text); }
void collectB(const char* text) { sinkB.emplace_back(text); }
}

TEST(Log, WithoutAnEngineLoggerEveryLevelIsPrinted)
{
    setLogLevelSource(nullptr);
    qvtest::LogCapture log;
    logInfo("info %d\n", 1);
    logWarning("warn\n");
    logError("err\n");
    logPrint("print\n");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"info 1\n", "warn\n", "err\n", "print\n"}));
}

TEST(Log, RemovingASinkKeepsTheOthersInOrder)
{
    ASSERT_TRUE(addLogSink(collectA));
    ASSERT_TRUE(addLogSink(collectB));
    sinkA.clear();
    sinkB.clear();
    logPrint("both\n");
    removeConsoleLogSink(collectA);
    logPrint("only b\n");
    EXPECT_EQ(sinkA, (std::vector<std::string>{"both\n"}));
    EXPECT_EQ(sinkB, (std::vector<std::string>{"both\n", "only b\n"}));
    removeConsoleLogSink(collectB);
}

TEST(Log, AnOverlongLineIsCutToTheBuffer)
{
    qvtest::LogCapture log;
    std::string big(20000, 'x');
    logPrint("%s", big.c_str());
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), size_t(logLineBufferSize - 1));
}

// Captures nest (a fixture's and a test's), see lines from every thread, and share one sink slot that the last
// gives back: a capture left behind would fill the table and take lines after its test.
TEST(LogCapture, NestedCapturesSeeLinesFromTheirStartAndGiveTheSlotBack)
{
    {
        qvtest::LogCapture outer;
        logPrint("one\n");
        {
            qvtest::LogCapture inner;
            qvtest::TestThread([] { logPrint("two\n"); }).join();
            EXPECT_EQ(inner.text(), "two\n");
        }
        logPrint("three\n");
        EXPECT_EQ(outer.lines(), (std::vector<std::string>{"one\n", "two\n", "three\n"}));
        outer.clear();
        EXPECT_EQ(outer.text(), "");
    }
    sinkA.clear();
    int added = 0;
    for (; added < 8 && addLogSink(collectA); ++added) {
    }
    for (int i = 0; i < added; ++i)
        removeConsoleLogSink(collectA);
    EXPECT_EQ(added, 7) << "every slot is free again once the captures are gone";
}

// Every data-file loader writes its complaints through one helper, so modders always see the same shape.
TEST(Log, DataErrorLinesHaveOneShapeAndOneNewline)
{
    setLogLevelSource(nullptr);
    qvtest::LogCapture log;
    logDataError("Game Data/a.txt", 12, "Md001", "Empty Key");
    logDataError("b.txt", 3, "E002", "Value \"%s\" ignored\n", "x");
    logDataError(nullptr, 0, "X1", "%s", "");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"Game Data/a.txt(12) error Md001: Empty Key\n",
                               "b.txt(3) error E002: Value \"x\" ignored\n", "?(0) error X1: \n"}));
}

namespace {
// An engine logger that only reports a level: the log asks it which lines pass.
class FixedLevelLogger : public irr::ILogger {
public:
    explicit FixedLevelLogger(irr::ELOG_LEVEL start) : level(start) {}
    irr::ELOG_LEVEL getLogLevel() const override { return level; }
    void setLogLevel(irr::ELOG_LEVEL ll) override { level = ll; }
    void log(const irr::c8*, irr::ELOG_LEVEL) override {}
    void log(const irr::c8*, const irr::c8*, irr::ELOG_LEVEL) override {}
    void log(const irr::c8*, const wchar_t*, irr::ELOG_LEVEL) override {}
    void log(const wchar_t*, const wchar_t*, irr::ELOG_LEVEL) override {}
    void log(const wchar_t*, irr::ELOG_LEVEL) override {}

private:
    irr::ELOG_LEVEL level;
};
}

// Warnings and lines of their own shape share the error's head and newline, and each passes at its own level.
TEST(Log, DataWarningsAndOwnShapeLinesKeepTheirHeadAndLevel)
{
    const auto logAll = [] {
        logDataWarning("a.txt", 2, "S003", "Duplicate value '%s' for system\n", "x");
        logDataLine(DataLineLevel::warning, "b.txt", 3, "error Er015: Material \"%s\" was not loaded", "m");
        logDataLine(DataLineLevel::error, "c.txt", 4, "error: Texture path '%s' leaves the data folders\n", "t");
        logDataLine(DataLineLevel::always, nullptr, 5, "Error Md017: Unknown model flag '%ls'\n", L"f");
    };
    const std::string lines[] = {"a.txt(2) warning S003: Duplicate value 'x' for system\n",
                                 "b.txt(3) error Er015: Material \"m\" was not loaded\n",
                                 "c.txt(4) error: Texture path 't' leaves the data folders\n",
                                 "?(5) Error Md017: Unknown model flag 'f'\n"};
    const struct {
        irr::ELOG_LEVEL level;
        size_t firstShown;
    } cases[] = {{irr::ELL_WARNING, 0}, {irr::ELL_ERROR, 2}, {irr::ELL_NONE, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        FixedLevelLogger logger(c.level);
        setLogLevelSource(&logger);
        qvtest::LogCapture log;
        logAll();
        setLogLevelSource(nullptr);
        EXPECT_EQ(log.lines(), std::vector<std::string>(std::begin(lines) + c.firstShown, std::end(lines)));
    }
}

// A name beyond ASCII reaches the line whole, as UTF-8, whether it comes as wide text or as bytes: an accented and a
// CJK name, and a byte that is no UTF-8 (read as Latin-1 when the name was widened).
TEST(Log, NamesBeyondAsciiReachTheLineWhole)
{
    setLogLevelSource(nullptr);
    qvtest::LogCapture log;
    const std::wstring key = toWide("Déjà vu 名前 \xff!");
    logDataError("Ünïcode/名前.txt", 4, "P003", "Unrecognized key '%ls'", key.c_str());
    logDataError("a.txt", 1, "P003", "%ls", key.c_str());
    logError("Bad File \"%ls\": %s\n", key.c_str(), "is not a regular file");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Ünïcode/名前.txt(4) error P003: Unrecognized key 'Déjà vu 名前 ÿ!'\n",
                               "a.txt(1) error P003: Déjà vu 名前 ÿ!\n",
                               "Bad File \"Déjà vu 名前 ÿ!\": is not a regular file\n",
                           }));
}
