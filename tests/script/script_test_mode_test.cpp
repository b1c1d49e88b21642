// The script test mode: every script folder built, problems named with file, line and column, the exit code, and
// the interface documentation of both engines.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "script/internal/script_test_mode.h"
#include "script/script_limits.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a small game installation in a temporary folder and runs the mode with that as
// the working folder. The working folder and foundationState belong to the whole process, so tests
// that share a process must not run at the same time.
class ScriptTestMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The member home is constructed before SetUp runs, so the documents folder is looked up
        // with the temporary home already in place.
        foundationState.gamesFolder = findDocumentsFolder() + "/My Games";
        // Must be read before the change below, as TearDown returns to it.
        oldWorkingFolder = fs::current_path();
        install = qvtest::makeTempDir("scripttest");
        fs::current_path(install);
        // These scripts call registered functions and types such as rand, print and set_int, so
        // they build only if the mode gives its engines the game's interface.
        write("Game Data/scripts/server/rules.as", "int rules() { return rand(1, 3); }\n");
        write("Game Data/scripts/shared/common.as", "int common() { return 2; }\n");
        write("Game Data/scripts/client/view.as", "void view() { print(\"x\"); }\n");
        write("Game Data/gui/panel.AS", "void tick(float) { set_int s; s.insert(1); }\n");
        write("Game Data/gui/readme.txt", "not a script");
        write("Maps/spiral.as", "void makeMap() {}\n");
    }
    void TearDown() override
    {
        clearMods();
        foundationState.activeModName.assign(1, '/');
        // Leaves the folder before deleting it, because Windows does not remove a folder that is
        // some process's working folder.
        fs::current_path(oldWorkingFolder);
        fs::remove_all(install);
    }

    // Paths are joined to install, so writing and reading do not depend on the working folder.
    void write(const std::string& relative, const std::string& text) { qvtest::writeFileBytes(install / relative, text); }
    std::string page(const std::string& relative) const { return qvtest::readFileBytes(install / relative); }

    // Runs the mode with its standard output and error captured.
    int runMode(bool dumpApi)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // Nothing between starting and ending the capture may leave the function early: gtest
        // allows one capture of each stream at a time, and the next would abort.
        const int code = runScriptTest(dumpApi);
        out = ::testing::internal::GetCapturedStdout();
        err = ::testing::internal::GetCapturedStderr();
        return code;
    }

    qvtest::TempHome home;
    fs::path oldWorkingFolder, install;
    std::string out, err;
};

TEST_F(ScriptTestMode, CleanScriptsPrintOnlyTheSummary)
{
    EXPECT_EQ(runMode(false), 0) << err;
    // rules, common twice (one per engine), view, panel (a capital extension still counts) and the map.
    EXPECT_EQ(out, "Script test: 6 script files built, 0 errors, 0 warnings\n");
    EXPECT_EQ(err, "");
    // Without the dump flag no documentation folder may appear.
    EXPECT_FALSE(fs::exists(install / "api"));
}

TEST_F(ScriptTestMode, AnErrorNamesFileLineAndColumnAndFails)
{
    // The missing expression stands on the third line, which gives the ":3:" looked for below. The
    // column after it is not fixed.
    write("Game Data/scripts/server/broken.as", "void f()\n{\n    int x = ;\n}\n");
    EXPECT_EQ(runMode(false), 1);
    // The message holds the resolved path, while the temporary folder may be reached through a
    // symbolic link, so the expected path is resolved too.
    const std::string file = fs::canonical(install / "Game Data/scripts/server/broken.as").string();
    EXPECT_NE(err.find(file + ":3:"), std::string::npos) << err;
    EXPECT_NE(err.find(": error: "), std::string::npos) << err;
    EXPECT_NE(out.find("errors"), std::string::npos);
    // The space in front matters: without it a count such as "10 errors" would match as well.
    EXPECT_EQ(out.find(" 0 errors"), std::string::npos) << out;
}

TEST_F(ScriptTestMode, AMissingIncludeFails)
{
    // The function g is valid by itself, so the failure can come only from the include.
    write("Game Data/scripts/client/needs.as", "#include \"/gone.as\"\nvoid g() {}\n");
    EXPECT_EQ(runMode(false), 1);
    EXPECT_NE(err.find("AS Error: #include"), std::string::npos) << err;
}

// Building a module runs its global initialisers; one that never returns is stopped and counts as an error.
TEST_F(ScriptTestMode, AGlobalInitialiserThatNeverEndsFailsTheTestInsteadOfHangingIt)
{
    // The 200 milliseconds come back as "0.2 seconds" in the expected message.
    capScriptTimeLimits(std::chrono::milliseconds(200));
    write("Game Data/scripts/server/hang.as", "int forever() { while (true) {} return 0; }\nint x = forever();\n");
    EXPECT_EQ(runMode(false), 1);
    // TearDown does not touch the limit, so it is reset here. The check above is an EXPECT and not
    // an ASSERT, so this line is reached even when the exit code is wrong.
    capScriptTimeLimits(std::chrono::milliseconds(0));
    EXPECT_NE(err.find("Failed to initialize the global variables of module \"hang\": it ran for more than 0.2 "
                       "seconds"),
              std::string::npos)
        << err;
}

TEST_F(ScriptTestMode, DumpApiWritesBothEnginesPages)
{
    EXPECT_EQ(runMode(true), 0) << err;
    for (const char* side : {"api/server/", "api/client/"}) {
        SCOPED_TRACE(side);
        const std::string prefix = side;
        EXPECT_NE(page(prefix + "index.html").find("<a href='class.XMLReader.html'>XMLReader</a>"), std::string::npos);
        EXPECT_NE(page(prefix + "global.html").find("void printVals()"), std::string::npos);
        EXPECT_NE(page(prefix + "class.set_int.html").find("bool exists(int) const"), std::string::npos);
    }
    // The two sides must differ: getChatLog belongs to the client's interface alone, so finding it
    // in the server's pages would mean that the engines were mixed up.
    EXPECT_NE(page("api/client/global.html").find("getChatLog(uint)"), std::string::npos);
    EXPECT_EQ(page("api/server/global.html").find("getChatLog(uint)"), std::string::npos);
    EXPECT_NE(page("api/server/global.html").find("updateLoadScreen("), std::string::npos);
    // Every link of the real engines' pages opens a page (template instances, handles and references included).
    const std::regex href("href='([^']*)'");
    for (const char* side : {"api/server", "api/client"})
        for (const auto& entry : fs::directory_iterator(install / side)) {
            // page() puts install in front, so the entry's path is made relative to it first. The
            // text needs a name of its own because the regex iterators point into it.
            const std::string text = page(fs::relative(entry.path(), install).string());
            // Group 1 is the link between the quotes: class.XMLReader.html must exist as a file in
            // the folder of the same side. A link with an anchor or to an outside address would
            // fail.
            for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it)
                EXPECT_TRUE(fs::is_regular_file(install / side / (*it)[1].str())) << entry.path() << " " << (*it)[1];
        }
}

}
