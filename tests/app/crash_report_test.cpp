// A fatal signal leaves a QV_<date>_<time>.mdmp report and the process still dies of the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <regex>

#include "app/internal/crash_report.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Runs `crash` in a child with the handler installed; returns the signal that ended the child (0 if none). A
// handler that hangs fails the test after the limit instead of hanging it.
int crashInChild(const fs::path& folder, void (*crash)())
{
    const pid_t child = fork();
    if (child == 0) {
        installCrashReportHandler(folder.string() + "/");
        crash();
        _exit(0);
    }
    if (child < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return 0;
    }
    const qvtest::ProgramEnd end = qvtest::waitForChild(child, std::chrono::seconds(60));
    EXPECT_TRUE(end.ended) << "the crashed child did not end";
    return end.signal;
}

std::vector<fs::path> reports(const fs::path& folder)
{
    std::vector<fs::path> found;
    const std::regex name(R"(QV_\d{1,2}-\d{1,2}-\d{4}_\d{1,2}-\d{1,2}-\d{1,2}\.mdmp)");
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), name))
            found.push_back(entry.path());
    return found;
}

void invalidWrite()
{
    *static_cast<volatile int*>(nullptr) = 1;
}

// Deep enough to overflow any stack; the limit only keeps the compiler from seeing an endless recursion.
volatile int recursionLimit = 1 << 30;
int runaway(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (depth >= recursionLimit)
        return frame[0];
    return runaway(depth + 1) + frame[0];
}

class CrashReport : public testing::Test {
protected:
    void TearDown() override { fs::remove_all(folder); }
    fs::path folder = qvtest::makeTempDir("qvcrash");
};

// The date part of a report's name for the local time now: "QV_<d>-<m>-<y>_".
std::string datePrefixNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return "QV_" + std::to_string(local.tm_mday) + "-" + std::to_string(local.tm_mon + 1) + "-" +
        std::to_string(local.tm_year + 1900) + "_";
}

TEST_F(CrashReport, AnInvalidAccessWritesAReportAndStillKillsTheProcess)
{
    const std::string before = datePrefixNow();
    EXPECT_EQ(crashInChild(folder, invalidWrite), SIGSEGV);
    const std::string after = datePrefixNow();
    const auto found = reports(folder);
    ASSERT_EQ(found.size(), 1u);
    const std::string name = found[0].filename().string();
    EXPECT_TRUE(name.rfind(before, 0) == 0 || name.rfind(after, 0) == 0) << name << " is not dated " << before;
    const std::string report = qvtest::readFileBytes(found[0]);
    EXPECT_NE(report.find("Signal: 11 SIGSEGV"), std::string::npos) << report;
    EXPECT_NE(report.find("Backtrace:\n"), std::string::npos) << report;
    EXPECT_GT(std::count(report.begin(), report.end(), '\n'), 6) << "frames follow the header";
}

TEST_F(CrashReport, AStackOverflowIsReportedToo)
{
    EXPECT_EQ(crashInChild(folder, [] { runaway(0); }), SIGSEGV);
    EXPECT_EQ(reports(folder).size(), 1u);
}

TEST_F(CrashReport, AnAbortIsReported)
{
    EXPECT_EQ(crashInChild(folder, [] { abort(); }), SIGABRT);
    ASSERT_EQ(reports(folder).size(), 1u);
    EXPECT_NE(qvtest::readFileBytes(reports(folder)[0]).find("SIGABRT"), std::string::npos);
}

TEST_F(CrashReport, AnUnwritableFolderStillLetsTheProcessDie)
{
    const fs::path missing = folder / "missing";
    EXPECT_EQ(crashInChild(missing, invalidWrite), SIGSEGV);
    EXPECT_FALSE(fs::exists(missing));
}

}
