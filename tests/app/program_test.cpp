// End to end: the real program started with an empty home folder, headless and under a private X server.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/config_keys.h"
#include "app/internal/logical_cpus.h"
#include "foundation/config_file.h"
#include "tests/app/program_runner.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What a file looked like, to tell whether a later start touched it.
struct FileState {
    std::string bytes;
    fs::file_time_type written;
    bool operator==(const FileState&) const = default;
};
FileState stateOf(const fs::path& file)
{
    return {qvtest::readFileBytes(file), fs::last_write_time(file)};
}

// config.cfg as the first start on this machine writes it: every key at its default.
std::string defaultConfigText()
{
    ConfigReadContext context;
    const unsigned cpus = logicalProcessorCount();
    context.logicalCpuCount = cpus ? cpus : 2;
    ConfigFile file;
    readConfigKeys(file, context);
    return file.format();
}

class Program : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }

    std::map<std::string, std::string> environment(const std::string& display, const std::string& frames = "") const
    {
        return qvtest::homeEnvironment(home.path(), display, frames);
    }

    // Runs the program to its end; the test fails with its output when it does not exit normally.
    void runToExit(
        const std::vector<std::string>& arguments, const std::string& display, const std::string& frames = "")
    {
        qvtest::RunningProgram program(arguments, environment(display, frames));
        ASSERT_TRUE(program.started());
        const qvtest::ProgramEnd end = program.wait(120s);
        ASSERT_TRUE(end.ended) << "still running\n" << program.output();
        ASSERT_EQ(end.exitCode, 0) << "signal " << end.signal << "\n" << program.output();
    }

    void skipWithoutX(const qvtest::XServer& x)
    {
        if (x.display().empty())
            GTEST_SKIP() << "no X server for this test: " << x.problem();
    }

    qvtest::TempHome home;
};

TEST_F(Program, TheFirstStartMakesThePerUserFolderAndTheSecondChangesOnlyTheLog)
{
    runToExit({"-test_scripts"}, ""); // no display: opening a window would fail the start
    for (const char* folder : {"Profiles", "Saves", "Screenshots", "Mods"})
        EXPECT_TRUE(fs::is_directory(root() / folder)) << folder;
    EXPECT_EQ(qvtest::readFileBytes(root() / "config.cfg"), defaultConfigText());
    const std::string log = qvtest::readFileBytes(root() / "log.txt");
    EXPECT_NE(log.find("Command line options:\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Logical CPUs: "), std::string::npos) << log;
    EXPECT_NE(log.find("Loading config.cfg...\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Initializing Engine..."), std::string::npos) << "the script test opens no window";
    EXPECT_FALSE(fs::exists(root() / "autoexec.ini")) << "the script test reads no autoexec.ini";

    const FileState config = stateOf(root() / "config.cfg");
    runToExit({"-test_scripts"}, "");
    EXPECT_EQ(stateOf(root() / "config.cfg"), config);
    EXPECT_NE(qvtest::readFileBytes(root() / "log.txt").find("Loading config.cfg...\n"), std::string::npos);
}

TEST_F(Program, BadArgumentsAreLoggedAndTheStartGoesOn)
{
    runToExit({"-test_scripts", "--bogus", "+map"}, "");
    const std::string log = qvtest::readFileBytes(root() / "log.txt");
    EXPECT_NE(log.find("\tBad command line argument: '--bogus'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tBad command line argument: '+map requires a map name'\n"), std::string::npos) << log;
}

TEST_F(Program, DefaultsEmptiesTheConfigurationBeforeItIsRead)
{
    fs::create_directories(root());
    std::ofstream(root() / "config.cfg") << "[Graphics]\r\nresolution = 800x600\r\n";
    runToExit({"-test_scripts", "-DEFAULTS"}, "");
    EXPECT_EQ(qvtest::readFileBytes(root() / "config.cfg"), defaultConfigText());
}

TEST_F(Program, AnOlderPerUserFolderMovesIn)
{
    const fs::path old = home.path() / ".local/share/Quorvane";
    fs::create_directories(old / "Saves");
    std::ofstream(old / "Saves/old.qvs") << "save";
    runToExit({"-test_scripts"}, "");
    EXPECT_EQ(qvtest::readFileBytes(root() / "Saves/old.qvs"), "save");
    EXPECT_FALSE(fs::exists(old));
}

TEST_F(Program, UnderXTheWindowOpensAndTheTestFramesEndIt)
{
    qvtest::XServer x;
    skipWithoutX(x);
    runToExit({"-verbose"}, x.display(), "20");
    const std::string log = qvtest::readFileBytes(root() / "log.txt");
    for (const char* line :
        {"Initializing Engine...\n", "Quorvane build: 1.2.1.2\n", "Shutting down engine\n", "Running time: "})
        EXPECT_NE(log.find(line), std::string::npos) << line << " missing from\n" << log;
    EXPECT_EQ(fs::file_size(root() / "autoexec.ini"), 83u);
    EXPECT_TRUE(fs::exists(root() / "controls.cfg"));
    EXPECT_EQ(qvtest::readFileBytes(root() / "config.cfg"), defaultConfigText());

    const FileState config = stateOf(root() / "config.cfg");
    const FileState autoexec = stateOf(root() / "autoexec.ini");
    const FileState controls = stateOf(root() / "controls.cfg");
    runToExit({}, x.display(), "5");
    EXPECT_EQ(stateOf(root() / "config.cfg"), config);
    EXPECT_EQ(stateOf(root() / "autoexec.ini"), autoexec);
    EXPECT_EQ(stateOf(root() / "controls.cfg"), controls);
}

TEST_F(Program, TheWindowHasItsTitleAndConfiguredSizeAndClosingItEndsTheProgram)
{
    qvtest::XServer x;
    skipWithoutX(x);
    fs::create_directories(root());
    std::ofstream(root() / "config.cfg") << "[Graphics]\r\nbFullScreen = false\r\nresolution = 800x600\r\n";
    qvtest::RunningProgram program({"-verbose"}, environment(x.display()));
    ASSERT_TRUE(program.started());
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);

    x.closeWindow(window);
    const qvtest::ProgramEnd end = program.wait(60s);
    ASSERT_TRUE(end.ended) << "closing the window did not end the program\n" << program.output();
    EXPECT_EQ(end.exitCode, 0) << program.output();
    EXPECT_NE(qvtest::readFileBytes(root() / "log.txt").find("Shutting down engine\n"), std::string::npos);
    EXPECT_NE(qvtest::readFileBytes(root() / "config.cfg").find("resolution = 800x600"), std::string::npos);
}

TEST_F(Program, ACrashLeavesAReportInThePerUserFolder)
{
    qvtest::XServer x;
    skipWithoutX(x);
    qvtest::RunningProgram program({}, environment(x.display()));
    ASSERT_TRUE(program.started());
    ASSERT_NE(x.waitForWindow("Quorvane", 60s).id, 0u) << program.output();
    kill(program.id(), SIGSEGV);
    const qvtest::ProgramEnd end = program.wait(60s);
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.signal, SIGSEGV) << "the report must not swallow the crash";

    const std::regex name(R"(QV_\d{1,2}-\d{1,2}-\d{4}_\d{1,2}-\d{1,2}-\d{1,2}\.mdmp)");
    int reports = 0;
    for (const auto& entry : fs::directory_iterator(root()))
        reports += std::regex_match(entry.path().filename().string(), name);
    EXPECT_EQ(reports, 1);
    EXPECT_NE(qvtest::readFileBytes(root() / "log.txt").find("Building minidump "), std::string::npos);
}

}
