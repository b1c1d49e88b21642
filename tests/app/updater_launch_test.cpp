// Screen 8: the updater starts as a program with an argument list, never through a shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/command_line.h"
#include "app/config_settings.h"
#include "app/internal/screen_loop.h"
#include "app/internal/updater_launch.h"
#include "tests/app/shell_fakes.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

namespace fs = std::filesystem;

namespace {

// Checks that launchUpdater runs the configured program with the folder and build number as
// separate arguments, and that shell syntax in the setting is not carried out. The fixture makes a
// temporary folder, writeRecorder puts a script there that saves its arguments, and recorded()
// waits for that file. The last test takes the same path through runScreenLoop, with FakeMenus
// choosing the screen.
class UpdaterLaunch : public testing::Test {
protected:
    void SetUp() override
    {
        // The space in the folder's name would split the script's path if it were ever treated as
        // a command line. TearDown removes the parent, which is the temporary folder itself.
        folder = qvtest::makeTempDir("qvupdater") / "with space";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder.parent_path()); }

    // A script that writes its arguments, one per line, to `record`.
    std::string writeRecorder(const std::string& name)
    {
        const fs::path script = folder / name;
        // The script writes to a .tmp file and renames it, so once the record exists it is
        // complete. The stream is a temporary and closes at the end of this statement, before the
        // script can be run.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << record().string() << ".tmp\"\nmv \""
                              << record().string() << ".tmp\" \"" << record().string() << "\"\n";
        chmod(script.c_str(), 0755);
        return script.string();
    }
    fs::path record() const { return folder / "arguments"; }

    // The recorded arguments, waiting (bounded) for the started program to write them.
    std::string recorded() const
    {
        EXPECT_TRUE(qvtest::waitUntil([this] { return fs::exists(record()); })) << "the updater never ran";
        return qvtest::readFileBytes(record());
    }

    fs::path folder;
};

TEST_F(UpdaterLaunch, ThePatcherGetsTheWorkingFolderAndBuildAsArguments)
{
    const std::string script = writeRecorder("up date.sh");
    EXPECT_TRUE(launchUpdater(script, "/some folder/with \"quotes\"", 1212));
    EXPECT_EQ(recorded(), "/some folder/with \"quotes\"\n1212\n");
}

TEST_F(UpdaterLaunch, TheSettingIsNeverACommandLine)
{
    const std::string script = writeRecorder("update.sh");
    const fs::path injected = folder / "injected";
    EXPECT_FALSE(launchUpdater(script + "; touch '" + injected.string() + "'", "/", 1212));
    EXPECT_FALSE(launchUpdater("$(touch " + injected.string() + ")", "/", 1212));
    // Nothing signals that a program did not start, so a wrongly started one gets a moment to
    // leave its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(injected));
    EXPECT_FALSE(fs::exists(record()));
}

TEST_F(UpdaterLaunch, NoneConfiguredStartsNothing)
{
    EXPECT_FALSE(launchUpdater("", "/", 1212));
}

TEST_F(UpdaterLaunch, TheMenusUpdaterChoiceStartsItAndEndsTheLoop)
{
    // If the loop went on after the updater, it would ask the menu again and firstTimes would hold
    // two entries.
    qvtest::FakeMenus menus({screenUpdater, screenNewGame});
    configSettings.sPatcher = writeRecorder("update.sh");
    runScreenLoop(screenMainMenu, [](const std::string&) { return int(screenMainMenu); });
    // The settings are global, so the path is cleared for later tests.
    configSettings.sPatcher.clear();
    EXPECT_EQ(menus.firstTimes.size(), 1u);
    EXPECT_EQ(recorded(), fs::current_path().string() + "\n1212\n");
}

}
