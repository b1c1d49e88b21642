// End to end: the real program started with an empty home folder, headless and under a private X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "app/config_keys.h"
#include "app/internal/logical_cpus.h"
#include "foundation/config_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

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

    // The run's environment: the test's home, the display (none when empty) and the test-frames count.
    std::map<std::string, std::string> environment(const std::string& display, const std::string& frames = "") const
    {
        return qvtest::homeEnvironment(home.path(), display, frames);
    }

    qvtest::TempHome home;
};

TEST_F(Program, TheFirstStartMakesThePerUserFolderAndTheSecondChangesOnlyTheLog)
{
    qvtest::runToExit({"-test_scripts"}, environment("")); // no display: opening a window would fail the start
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
    qvtest::runToExit({"-test_scripts"}, environment(""));
    EXPECT_EQ(stateOf(root() / "config.cfg"), config);
    EXPECT_NE(qvtest::readFileBytes(root() / "log.txt").find("Loading config.cfg...\n"), std::string::npos);
}

TEST_F(Program, BadArgumentsAreLoggedAndTheStartGoesOn)
{
    qvtest::runToExit({"-test_scripts", "--bogus", "+map"}, environment(""));
    const std::string log = qvtest::readFileBytes(root() / "log.txt");
    EXPECT_NE(log.find("\tBad command line argument: '--bogus'\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\tBad command line argument: '+map requires a map name'\n"), std::string::npos) << log;
}

TEST_F(Program, DefaultsEmptiesTheConfigurationBeforeItIsRead)
{
    fs::create_directories(root());
    std::ofstream(root() / "config.cfg") << "[Graphics]\r\nresolution = 800x600\r\n";
    qvtest::runToExit({"-test_scripts", "-DEFAULTS"}, environment(""));
    EXPECT_EQ(qvtest::readFileBytes(root() / "config.cfg"), defaultConfigText());
}

TEST_F(Program, AnOlderPerUserFolderMovesIn)
{
    const fs::path old = home.path() / ".local/share/Quorvane";
    fs::create_directories(old / "Saves");
    std::ofstream(old / "Saves/old.qvs") << "save";
    qvtest::runToExit({"-test_scripts"}, environment(""));
    EXPECT_EQ(qvtest::readFileBytes(root() / "Saves/old.qvs"), "save");
    EXPECT_FALSE(fs::exists(old));
}

TEST_F(Program, UnderXTheWindowOpensAndTheTestFramesEndIt)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::runToExit({"-verbose"}, environment(x.display(), "20"));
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
    qvtest::runToExit({}, environment(x.display(), "5"));
    EXPECT_EQ(stateOf(root() / "config.cfg"), config);
    EXPECT_EQ(stateOf(root() / "autoexec.ini"), autoexec);
    EXPECT_EQ(stateOf(root() / "controls.cfg"), controls);
}

TEST_F(Program, TheWindowHasItsTitleAndConfiguredSizeAndClosingItEndsTheProgram)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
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
    QV_NEED_X_SERVER(x);
    qvtest::RunningProgram program({}, environment(x.display()));
    ASSERT_TRUE(program.started());
    ASSERT_NE(x.waitForWindow("Quorvane", 60s).id, 0u) << program.output();
    ASSERT_TRUE(program.signal(SIGSEGV));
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

// Window sizes beyond the screen used to overflow the driver's buffers (2^31) or end in a raw X error: they are cut
// to the screen with a log line, in a window and in full screen, and the program starts.
TEST_F(Program, AResolutionBeyondTheScreenIsCutToItAndTheProgramStarts)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    fs::create_directories(root());
    for (const char* settings : {"bFullScreen = true\r\nresolution = 2147483647x2147483647\r\n",
             "bFullScreen = false\r\nresolution = 100000x100000\r\n"}) {
        SCOPED_TRACE(settings);
        std::ofstream(root() / "config.cfg", std::ios::binary) << "[Graphics]\r\n" << settings;
        qvtest::runToExit({"-verbose"}, environment(x.display(), "5"));
        const std::string log = qvtest::readFileBytes(root() / "log.txt");
        EXPECT_NE(log.find("is larger than the screen allows. Using "), std::string::npos) << log;
        EXPECT_NE(log.find("Shutting down engine\n"), std::string::npos) << log;
    }
}

// Named pipes in place of the files the program reads used to block it at the open for ever. Each is reported and
// passed over; a pipe in place of log.txt is reported on standard error.
TEST_F(Program, NamedPipesInPlaceOfItsFilesAreReportedAndPassedOver)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    fs::create_directories(root());
    for (const char* name : {"config.cfg", "autoexec.ini", "controls.cfg"})
        ASSERT_EQ(mkfifo((root() / name).c_str(), 0600), 0) << name;
    qvtest::runToExit({}, environment(x.display(), "5"));
    const std::string log = qvtest::readFileBytes(root() / "log.txt");
    for (const char* line : {"config.cfg is not a regular file: the default settings are used and the file is left",
             "controls.cfg is not a regular file: the default key bindings are used\n",
             "autoexec.ini is not a regular file: it is not run\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_TRUE(fs::is_fifo(root() / "config.cfg")) << "what the user put there stays";

    fs::remove(root() / "log.txt");
    ASSERT_EQ(mkfifo((root() / "log.txt").c_str(), 0600), 0);
    const qvtest::ProgramRun run = qvtest::runToExit({"-test_scripts"}, environment(""));
    EXPECT_NE(run.err.find("log.txt is not a regular file: no log file is written\n"), std::string::npos)
        << run.output();
}

// A first start on a full disk left controls.cfg and autoexec.ini empty, and they were never written again: an empty
// one now gets its defaults (written whole or not at all), and a stale temporary copy of config.cfg goes.
TEST_F(Program, EmptyUserFilesGetTheirDefaultsAndStaleCopiesGo)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    for (const char* name : {"controls.cfg", "autoexec.ini"})
        qvtest::writeFileBytes(root() / name, "");
    qvtest::writeFileBytes(root() / "config.cfg.tmp", "[Gra");
    qvtest::runToExit({}, environment(x.display(), "5"));
    EXPECT_EQ(fs::file_size(root() / "autoexec.ini"), 83u);
    EXPECT_GT(fs::file_size(root() / "controls.cfg"), 0u);
    EXPECT_FALSE(fs::exists(root() / "config.cfg.tmp"));
}

// A per-user folder that takes no files used to end the start with exit code 0 and no word anywhere. It is reported
// on standard error, and the program goes on without its files.
TEST_F(Program, AFolderThatTakesNoFilesIsReportedAndTheProgramGoesOn)
{
    qvtest::writeFileBytes(home.path() / "Documents/My Games", "a file where the folder should be");
    const qvtest::ProgramRun run = qvtest::runToExit({"-test_scripts"}, environment(""));
    EXPECT_NE(run.err.find("Quorvane: the folder \"" + root().string() + "/\" cannot be written ("), std::string::npos)
        << run.output();
    EXPECT_NE(run.out.find("Script test: "), std::string::npos) << "the program went on";
}

// An editor saved config.cfg as UTF-16: its settings used to be replaced by the defaults. They are read and kept.
TEST_F(Program, AUtf16ConfigurationKeepsItsSettings)
{
    const std::u16string text = u"\uFEFF[Graphics]\r\nresolution = 800x600\r\n[Sound]\r\nfMusicVolume = 0.5\r\n";
    std::string bytes;
    for (const char16_t unit : text)
        bytes += std::string{char(unit & 0xFF), char(unit >> 8)};
    qvtest::writeFileBytes(root() / "config.cfg", bytes);
    qvtest::runToExit({"-test_scripts"}, environment(""));
    const std::string written = qvtest::readFileBytes(root() / "config.cfg");
    EXPECT_NE(written.find("resolution = 800x600\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("fMusicVolume = 0.5\r\n"), std::string::npos) << written;
}

// A locale name is one file in Locales/: a path with a NUL that would cut its ".txt" off loaded /etc/passwd.
TEST_F(Program, ALocaleNameThatLeadsOutOfLocalesIsRefused)
{
    qvtest::writeFileBytes(
        root() / "config.cfg", std::string("[Localization]\r\nsCurLocale = ../../../../etc/passwd\0x\r\n", 54));
    qvtest::runToExit({"-test_scripts"}, environment(""));
    EXPECT_NE(qvtest::readFileBytes(root() / "log.txt")
                  .find("The locale '../../../../etc/passwd\\0x' is not a file name in Locales/: english is used\n"),
        std::string::npos)
        << qvtest::readFileBytes(root() / "log.txt");
    qvtest::runToExit({"-test_scripts", "+curlocale", "../../etc/passwd"}, environment(""));
    EXPECT_NE(qvtest::readFileBytes(root() / "log.txt").find("The locale '../../etc/passwd' is not a file name"),
        std::string::npos);
}

// Building a module runs its global initialisers: one that never returns used to hang -test_scripts. It is stopped
// and counted as an error.
TEST_F(Program, TheScriptTestStopsAGlobalInitialiserThatNeverEnds)
{
    const fs::path mod = root() / "Mods/hang";
    qvtest::writeFileBytes(mod / "modinfo.txt", "Name: Hang\n");
    qvtest::writeFileBytes(mod / "Game Data/scripts/server/hang.as", "int f() { while (true) {} return 0; }\nint x = f();\n");
    auto env = environment("");
    env["QUORVANE_TEST_SCRIPT_SECONDS"] = "1";
    qvtest::RunOptions options;
    options.expectedExit = 1;
    const qvtest::ProgramRun run = qvtest::runToExit({"-test_scripts", "+mod", "hang"}, env, options);
    EXPECT_NE(run.err.find("Failed to initialize the global variables of module \"hang\": it ran for more than 1 "
                           "seconds"),
        std::string::npos)
        << run.output();
}

}
