// End to end: a copy of the real program against the design site's stand-in. The console's explorer opens the
// community window on the site's home text; its link opens the newest designs, and a click on a design's name
// stores it among the player's layouts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/net/program_copy.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

// The community window (1024 x 768): the first line of its page (the home text with its link, or the first
// design's row: its name at the left, its rating further right, where the home text has nothing).
constexpr int textTop = 168, textBottom = 184, textLeft = 103, homeTextRight = 460, ratingLeft = 500,
              ratingRight = 570;
constexpr int linkX = 310, designNameX = 115, lineY = 175;

// Light pixels (text) in a band of the window's page; the menu's backdrop behind it has only a few stars there.
int textPixels(const qvtest::XwdImage& s, int left, int right)
{
    int n = 0;
    for (int y = textTop; y < textBottom; ++y)
        for (int x = left; x < right; ++x) {
            const qvtest::Rgb p = s.at(x, y);
            n += p.r > 170 && p.g > 170 && p.b > 170;
        }
    return n;
}

TEST(DesignExchangeProgram, TheExplorerShowsTheSitesHomeAndAClickedDesignIsStored)
{
    const std::filesystem::path folder = qvtest::makeTempDir("qv_exchange_program");
    const std::string ports = (folder / "ports.txt").string(), errors = (folder / "errors.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, ports.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string why;
    const std::string script = (qvtest::sourceDir() / "tests/net/design_exchange_stand_in.py").string();
    const pid_t site = qvtest::spawnChild({"/usr/bin/python3", script}, qvtest::mergedEnvironment({}), &actions, why);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(site, 0) << why;
    int plain = 0, tls = 0;
    ASSERT_TRUE(qvtest::waitUntil([&] {
        return std::sscanf(qvtest::readFileBytes(ports).c_str(), "PORTS %d %d", &plain, &tls) == 2;
    })) << "the site's stand-in never listened";

    ProgramCopy player("", "[General]\nsDesignHost = 127.0.0.1:" + std::to_string(plain) + "\n");
    QV_NEED_X_SERVER(player.x);
    ASSERT_TRUE(player.start()) << player.driver.readLog();

    // The console's explorer: the window shows the home text.
    ASSERT_TRUE(qvtest::runXdotool({"search", "--name", "^Quorvane$", "windowfocus", "--sync"}, player.x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "grave"}, player.x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "40", "explorer"}, player.x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "Return"}, player.x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "grave"}, player.x.display()));
    qvtest::XwdImage screen;
    ASSERT_TRUE(qvtest::screenUntil(player.x.display(), player.home.path().string(), screen,
                                    [](const qvtest::XwdImage& s) {
                                        return textPixels(s, textLeft, homeTextRight) > 150 &&
                                               textPixels(s, ratingLeft, ratingRight) < 10;
                                    },
                                    250ms, 20s, why))
        << "the community window never showed the home text " << why << "\n" << player.driver.readLog();

    // The home text's link: the newest designs, each row with its rating.
    player.click(linkX, lineY);
    ASSERT_TRUE(qvtest::screenUntil(player.x.display(), player.home.path().string(), screen,
                                    [](const qvtest::XwdImage& s) {
                                        return textPixels(s, ratingLeft, ratingRight) > 20;
                                    },
                                    250ms, 20s, why))
        << "the link never showed the designs " << why;

    // A click on the first design's name stores it among the layouts, under the name the site gave it.
    player.click(designNameX, lineY);
    const std::filesystem::path stored = player.root() / "Script Data/Layouts/Scout.xml";
    EXPECT_TRUE(qvtest::waitUntil([&] { return std::filesystem::exists(stored); }, 20s))
        << "no design stored\n" << player.driver.readLog();
    EXPECT_EQ(qvtest::readFileBytes(stored), "<design name='Scout'/>\n");
    player.x.closeWindow(player.window);
    EXPECT_TRUE(player.program->wait(120s).ended);
    if (qvtest::signalChild(site, SIGTERM))
        qvtest::waitForChild(site, 20s);
    std::filesystem::remove_all(folder);
}

} // namespace
