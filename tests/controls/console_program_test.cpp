// End to end: a first start writes controls.cfg, the tilde key opens the console, a typed command runs, and F11
// writes a screenshot of the window; a forced crash writes the crash report. (Cheating a ship in, saving and
// loading from the console is proven where the save can be read back: tests/entry/save_game_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_folder.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;

namespace {

// The line view's pane colour, which nothing else on the menu screen wears.
constexpr qvtest::Rgb paneColour{200, 40, 170};

// Walks the full image and compares the three channels exactly, so a blended edge pixel that is
// one step off in one channel does not count.
int countColour(const qvtest::XwdImage& image, const qvtest::Rgb& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const qvtest::Rgb p = image.at(x, y);
            count += p.r == colour.r && p.g == colour.g && p.b == colour.b;
        }
    return count;
}

// Waits for the tool to finish, so the next step of a test starts after its key press or focus
// change has been sent. A tool that cannot be started and one that exits with another code than 0
// both give false; the reason text is dropped.
bool runTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = qvtest::spawnChild(arguments, qvtest::mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    return pid > 0 && qvtest::waitForChild(pid, 30s).exitCode == 0;
}

// A PNG's size from its header chunk; 0 x 0 for anything else.
std::pair<int, int> pngSize(const std::string& bytes)
{
    // The length test has to come first: compare throws when its start lies past the end, and the
    // words below reach byte 23. It also makes an empty or half-written file count as 0 x 0, which
    // lets a caller poll while the file is still being written.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    // PNG numbers are big-endian. The bytes go through uint8_t because a signed char of 0x80 or
    // more would smear its sign over the higher bytes. The bytes 00 00 03 20 give 3 * 256 + 32 =
    // 800.
    const auto word = [&bytes](size_t at) {
        return int((uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
                   uint8_t(bytes[at + 3]));
    };
    // Eight signature bytes, four of chunk length and four of chunk type come before the width,
    // and the height follows it.
    return {word(16), word(20)};
}

TEST(ConsoleProgram, TildeOpensTheConsoleACommandRunsAndF11WritesAScreenshot)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::ProgramFolder folder;
    ASSERT_TRUE(folder.problem().empty()) << folder.problem();
    // Written before the program starts, and with the same three numbers as paneColour; change one
    // and the pixel counts below find nothing.
    folder.replaceFile("Game Data/gui.txt", "3D-Light: 200, 40, 170\n");
    qvtest::TempHome home;
    const std::filesystem::path user = home.path() / "Documents/My Games/Quorvane";
    qvtest::RunningProgram program({}, qvtest::homeEnvironment(home.path(), x.display()), folder.program());
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();

    ASSERT_TRUE(qvtest::waitUntil([&] { return std::filesystem::exists(user / "controls.cfg"); }, 60s));
    const std::string controls = qvtest::readFileBytes(user / "controls.cfg");
    // Counts line ends, so a last line without its newline would make the number one short.
    EXPECT_EQ(std::count(controls.begin(), controls.end(), '\n'), 17) << controls;
    EXPECT_NE(controls.find("console: ~\n"), std::string::npos) << controls;

    qvtest::XwdImage screen;
    std::string why;
    screen = qvtest::captureScreen(x.display(), home.path().string(), why);
    ASSERT_FALSE(screen.empty()) << why;
    // The two limits lie far apart, under 1000 hidden and over 100000 shown, so a few stray pixels
    // of this colour cannot decide the result.
    EXPECT_LT(countColour(screen, paneColour), 1000) << "the console starts hidden";

    // xdotool sends plain keys to whichever window has the focus, so the focus is set first, and
    // --sync waits until the change has happened.
    ASSERT_TRUE(runTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
    // X names this key by its unshifted character, so no Shift is sent although controls.cfg
    // writes it as ~.
    ASSERT_TRUE(runTool({"xdotool", "key", "grave"}, x.display()));
    const bool shown = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms); // a screenshot is a whole program run: not in a tight loop
        screen = qvtest::captureScreen(x.display(), home.path().string(), why);
        return countColour(screen, paneColour) > 100000;
    }, 60s);
    ASSERT_TRUE(shown) << "no line view in the skin's 3D-light colour\n" << program.output();

    ASSERT_TRUE(runTool({"xdotool", "type", "--delay", "50", "echo a b"}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "key", "Return"}, x.display()));
    const std::filesystem::path log = user / "log.txt";
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(50ms);
        // The line end before the a matters: the typed command also contains "a b", and the
        // pattern matches just an a and a b that stand on lines of their own.
        return qvtest::readFileBytes(log).find("\na\nb\n") != std::string::npos;
    }, 60s)) << "echo logs a and b\n" << qvtest::readFileBytes(log);

    ASSERT_TRUE(runTool({"xdotool", "key", "F11"}, x.display()));
    const std::filesystem::path shot = user / "Screenshots/ScreenShot0001.png";
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(50ms);
        // Polls for a readable header instead of for the file's existence, since a file exists
        // before its bytes are in it.
        return pngSize(qvtest::readFileBytes(shot)).first > 0;
    }, 60s)) << program.output();
    EXPECT_EQ(pngSize(qvtest::readFileBytes(shot)), std::make_pair(window.width, window.height));

    ASSERT_TRUE(runTool({"xdotool", "type", "--delay", "50", "end_game"}, x.display()));
    ASSERT_TRUE(runTool({"xdotool", "key", "Return"}, x.display()));
    const qvtest::ProgramEnd end = program.wait(120s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << "end_game at the menu ends the program\n" << program.output();
}

TEST(ConsoleProgram, ForceCrashIsCaughtByTheCrashReport)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome home;
    const std::filesystem::path user = home.path() / "Documents/My Games/Quorvane";
    // The program has not run in this fresh home, so the test makes the folder itself and puts the
    // script there before the start.
    std::filesystem::create_directories(user);
    qvtest::writeFileBytes(user / "autoexec.ini", "force_crash\n");
    qvtest::RunningProgram program({}, qvtest::homeEnvironment(home.path(), x.display()));
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::ProgramEnd end = program.wait(120s);
    ASSERT_TRUE(end.ended) << program.output();
    // The process must still end by the signal after its report is written; a handler that turned
    // the crash into a normal exit would fail here.
    EXPECT_EQ(end.signal, SIGSEGV) << program.output();
    int reports = 0;
    // Each matching name adds 1. The count must be exactly one, so a missing report and a crash
    // reported twice both fail.
    for (const auto& entry : std::filesystem::directory_iterator(user))
        reports += entry.path().extension() == ".mdmp";
    EXPECT_EQ(reports, 1);
}

}
