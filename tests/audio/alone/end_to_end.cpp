// The program heard through OpenAL Soft's wave backend: music plays from the main menu on, and a click on Quick start
// adds the click sound's pitch, which no other default sound has; with the music off, a game's own sounds are heard
// in play (a click on its top bar), and so are the 3-D sounds placed at ships that fight in front of the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/heard_sound.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int rate = qvtest::heardRate;
constexpr double clickHz = 3520; // tools/make_sounds.py: only button_clk.wav sounds there
using qvtest::rms;
using qvtest::strongestShare;

// The share of a window's energy that lies below `hz` (Goertzel on every bin up to it, against Parseval's total).
double shareBelow(const std::vector<std::int16_t>& s, size_t from, size_t count, double hz)
{
    double total = 0;
    for (size_t i = from; i < from + count; ++i)
        total += double(s[i]) * s[i];
    if (total == 0)
        return 0;
    double below = 0;
    for (size_t bin = 1; double(bin) * rate / double(count) < hz; ++bin) {
        const double c = 2 * std::cos(2 * std::numbers::pi * double(bin) / double(count));
        double s1 = 0, s2 = 0;
        for (size_t i = from; i < from + count; ++i) {
            const double s0 = s[i] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        below += s1 * s1 + s2 * s2 - c * s1 * s2;
    }
    return 2 * below / (double(count) * total); // a real signal's bin and its mirror
}

// The 93 ms windows that are loud and hold the mass driver's thump: tools/make_sounds.py makes it fall from 150 Hz
// to 50 Hz under a short dark burst, so most of its energy lies below 160 Hz. The click (3520 Hz), the attack
// warning (660 and 880 Hz) and an explosion's wider rumble do not.
int thumpWindows(const std::vector<std::int16_t>& s)
{
    constexpr size_t window = 2048;
    int found = 0;
    for (size_t at = 0; at + window <= s.size(); at += window)
        found += rms(s, at, window) > 1000 && shareBelow(s, at, window, 160) > 0.8 &&
                 qvtest::toneShare(s, at, window, clickHz) < 0.1;
    return found;
}

// A temporary home whose config.cfg has a small window and the sound settings given, and an OpenAL Soft
// configuration that writes what the program plays to "heard.wav" in it.
struct HeardHome {
    explicit HeardHome(const std::string& soundSettings)
    {
        fs::create_directories(root);
        std::ofstream(root / "config.cfg") << "[Sound]\r\n" << soundSettings
                                           << "[Graphics]\r\nbFullScreen = false\r\nresolution = 800x600\r\n";
    }
    std::map<std::string, std::string> environment(const qvtest::XServer& x) const
    {
        std::map<std::string, std::string> variables = qvtest::homeEnvironment(home.path(), x.display());
        heard.addTo(variables);
        return variables;
    }

    qvtest::TempHome home;
    const fs::path root = home.path() / "Documents/My Games/Quorvane";
    const qvtest::HeardSound heard{home.path()};
};

TEST(SoundEndToEnd, MusicFromTheStartAndTheClickOfQuickStart)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    const HeardHome home("");
    const fs::path& root = home.root;
    qvtest::RunningProgram program({"-verbose"}, home.environment(x));
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();

    // Four seconds of the menu's music, then the click.
    ASSERT_TRUE(qvtest::waitUntil([&] { return home.heard.samplesWritten() > 4 * rate; }))
        << "nothing was written to the wave file\n" << program.output();
    const size_t clickAt = home.heard.samplesWritten();
    // The menu's image buttons stack at the left edge, 32 pixels high and 14 apart, the lowest ending 44 above the
    // bottom: Quick start is the seventh from the bottom. The window must have the input focus (there is no window
    // manager to give it), or the program ignores the click.
    const std::string buttonX = "100", buttonY = std::to_string(window.height - 44 - 6 * 46 - 16);
    const std::string id = std::to_string(window.id);
    std::string why;
    const pid_t click = qvtest::spawnChild({"xdotool", "windowfocus", "--sync", id, "mousemove", "--window", id,
                                               buttonX, buttonY, "click", "1"},
        qvtest::mergedEnvironment({{"DISPLAY", x.display()}}), nullptr, why);
    ASSERT_GT(click, 0) << why;
    const qvtest::ProgramEnd clicked = qvtest::waitForChild(click, 30s);
    ASSERT_TRUE(clicked.ended && clicked.exitCode == 0) << "xdotool failed";
    ASSERT_TRUE(qvtest::waitUntil([&] { return home.heard.samplesWritten() > clickAt + 2 * rate; }));
    x.closeWindow(window);
    program.wait(60s);

    const std::vector<std::int16_t> samples = home.heard.samples();
    ASSERT_GT(samples.size(), clickAt + 2 * rate);
    // The music is there in the first seconds (it starts once its loader has decoded it).
    double loudest = 0;
    for (size_t second = 0; second < 4; ++second)
        loudest = std::max(loudest, rms(samples, second * rate, rate));
    EXPECT_GT(loudest, 300) << "the first seconds are silent";
    // Before the click the pitch is absent; within two seconds after it, it stands out.
    const size_t lead = rate / 2; // the backend writes ahead of what we saw of the file's size
    const double before = strongestShare(samples, 0, clickAt > lead ? clickAt - lead : 0, clickHz);
    const double after = strongestShare(samples, clickAt > lead ? clickAt - lead : 0, clickAt + 2 * rate, clickHz);
    EXPECT_LT(before, 0.2) << "the click's pitch before any click";
    EXPECT_GT(after, 0.5) << "no click heard (best share " << after << ")\n" << qvtest::readFileBytes(root / "log.txt");
}

// With the music off and no menu on the way (a quick start from the command line), nothing sounds until the player
// clicks the game's own top bar: its click, from the sounds the session loaded, is heard in play.
TEST(SoundEndToEnd, WithTheMusicOffTheGameIsHeardInPlay)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    const HeardHome home("fMusicVolume = 0\r\n");
    std::map<std::string, std::string> environment = home.environment(x);
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    environment["QUORVANE_TEST_SEED"] = "4242";
    qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 60s);
    ASSERT_NE(window.id, 0u) << program.output();

    std::optional<qvtest::UiRect> pause;
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        pause = qvtest::shownUiRect(qvtest::readFileBytes(home.root / "log.txt"), "top_bar.pause");
        return pause.has_value();
    }, 120s)) << "the game shows its top bar\n" << qvtest::readFileBytes(home.root / "log.txt");
    ASSERT_TRUE(qvtest::waitUntil([&] { return home.heard.samplesWritten() > 2 * rate; }))
        << "nothing was written to the wave file\n" << program.output();
    const size_t clickAt = home.heard.samplesWritten();
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));
    ASSERT_TRUE(qvtest::onGameWindow({"mousemove", "--window", "%1", std::to_string(pause->centreX()),
                                      std::to_string(pause->centreY())}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"click", "1"}, x.display()));
    ASSERT_TRUE(qvtest::waitUntil([&] { return home.heard.samplesWritten() > clickAt + 2 * rate; }));
    x.closeWindow(window);
    program.wait(60s);

    const std::vector<std::int16_t> samples = home.heard.samples();
    ASSERT_GT(samples.size(), clickAt + 2 * rate);
    const size_t lead = rate / 2; // the backend writes ahead of what we saw of the file's size
    const size_t from = clickAt > lead ? clickAt - lead : 0;
    double before = 0;
    for (size_t second = 0; second + rate <= from; second += rate)
        before = std::max(before, rms(samples, second, rate));
    const double after = qvtest::loudestWindow(samples, from, clickAt + 2 * rate);
    EXPECT_LT(before, 50) << "the music is off and nobody clicked yet";
    EXPECT_GT(after, 300) << "nothing heard after the click\n" << qvtest::readFileBytes(home.root / "log.txt");
    EXPECT_GT(strongestShare(samples, from, clickAt + 2 * rate, clickHz), 0.5) << "the click is not what sounds";
}

// The battle test map: the player's four frigates and a computer empire's lone one, at war from the start, 50 to 70
// units apart and 120 units before the camera. With the music off and nobody clicking, what sounds is the fight: the
// mass drivers' shots, placed at the ships, heard through the listener at the camera - low thumps, far from the
// click's pitch. The run ends once half a second of them is heard (or at a deadline).
TEST(SoundEndToEnd, ShipsThatFightBeforeTheCameraAreHeard)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    const HeardHome home("fMusicVolume = 0\r\n");
    const fs::path mod = home.root / "Mods/testmaps";
    fs::create_directories(mod / "Maps");
    std::ofstream(mod / "modinfo.txt") << "Name: Test maps\n";
    fs::copy_file(fs::path(QV_TEST_MAPS_DIR) / "battle.as", mod / "Maps/battle.as");
    std::map<std::string, std::string> environment = home.environment(x);
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "AI_COUNT=1";
    environment["QUORVANE_TEST_SEED"] = "4242";
    qvtest::RunningProgram program({"-quickstart", "+map", "battle", "+mod", "testmaps", "-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    const auto log = [&] { return qvtest::readFileBytes(home.root / "log.txt"); };
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(200ms);
        return log().find("Game loop start ") != std::string::npos;
    }, 180s)) << "the battle never started\n" << log() << program.output();
    ASSERT_NE(log().find("battle map: "), std::string::npos) << "the test map was not played\n" << log();
    const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 30s);
    ASSERT_NE(window.id, 0u) << program.output();

    std::vector<std::int16_t> samples;
    const bool heard = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(250ms);
        samples = home.heard.samples();
        return thumpWindows(samples) >= 5;
    }, 90s);
    x.closeWindow(window);
    program.wait(60s);

    EXPECT_TRUE(heard) << "no shot heard: " << thumpWindows(samples) << " loud low windows in "
                       << samples.size() / rate << " s, loudest " << qvtest::loudestWindow(samples, 0, samples.size())
                       << "\n" << log();
    // The fight is not the click, and nothing else sounded like it while the ships fought.
    EXPECT_LT(strongestShare(samples, 0, samples.size(), clickHz), 0.2) << "the click's pitch, with nobody clicking";
}

}
