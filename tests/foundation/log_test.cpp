// The log's level filter and sink table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"

namespace {
std::vector<std::string> sinkA, sinkB;
void collectA(const char* text) { sinkA.emplace_back(text); }
void collectB(const char* text) { sinkB.emplace_back(text); }
}

TEST(Log, WithoutAnEngineLoggerEveryLevelIsPrinted)
{
    setLogLevelSource(nullptr);
    ASSERT_TRUE(addLogSink(collectA));
    sinkA.clear();
    logInfo("info %d\n", 1);
    logWarning("warn\n");
    logError("err\n");
    logPrint("print\n");
    EXPECT_EQ(sinkA, (std::vector<std::string>{"info 1\n", "warn\n", "err\n", "print\n"}));
    removeConsoleLogSink(collectA);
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
    ASSERT_TRUE(addLogSink(collectA));
    sinkA.clear();
    std::string big(20000, 'x');
    logPrint("%s", big.c_str());
    ASSERT_EQ(sinkA.size(), 1u);
    EXPECT_EQ(sinkA[0].size(), size_t(logLineBufferSize - 1));
    removeConsoleLogSink(collectA);
}
