// End to end: the stand-in master server, a public host and a player, each copy of the real program under its own
// X server. The player's Internet list shows the host within ten seconds, its LAN tab too, and a double click joins;
// a line with a '#' typed in the player's lobby chat reaches the host as typed; the host's kick button removes the
// player, whose next attempt is refused as banned.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/net/loopback.h"
#include "tests/net/program_copy.h"
#include "tests/support/program_runner.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

// The Multiplayer menu's server list: its first row's band, the LAN button and the server name box.
constexpr int listLeft = menuLeft + 16, listRight = menuLeft + 614;
constexpr int firstRowTop = menuTop + 83, firstRowY = menuTop + 90;
constexpr int lanX = menuLeft + 170, lanY = menuTop + 64;
constexpr int serverNameX = menuLeft + 509, serverNameY = menuTop + 352;
// The lobby (1024 x 768): the chat's line and its panel, and the remove button of a row.
constexpr int chatInputX = 549, chatInputY = 681;
constexpr int chatLeft = 66, chatTop = 556, chatRight = 958, chatBottom = 664;
constexpr int removeX = 923;

bool differs(const qvtest::Rgb& a, const qvtest::Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
}

// How far right the first row's text reaches: the last column with a pixel unlike the list's background (the
// pixel at the list's right end of that line). "Looking for servers..." and "No servers found." end far sooner
// than the host's row, which names the long server name.
int firstRowTextEnd(const qvtest::XwdImage& s)
{
    int end = 0;
    for (int y = firstRowTop; y < firstRowTop + 14; ++y) {
        const qvtest::Rgb background = s.at(listRight - 24, y);
        for (int x = listLeft + 2; x < listRight - 24; ++x)
            if (differs(s.at(x, y), background))
                end = std::max(end, x);
    }
    return end - listLeft;
}

int changedPixels(const qvtest::XwdImage& a, const qvtest::XwdImage& b, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += differs(a.at(x, y), b.at(x, y));
    return n;
}

constexpr int hostRowExtent = 250; // pixels: the placeholder rows end near 110, the host's near 360

TEST(ServerListProgram, TheListShowsAPublicHostWhichADoubleClickJoinsAndTheHostsKickBans)
{
    const uint16_t port = nettest::freeUdpPort(), lanPort = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    ASSERT_NE(lanPort, 0);
    qvtest::RunningProgram master({}, {}, QV_MASTER_STAND_IN_PATH);
    ASSERT_TRUE(master.started()) << master.problem();

    const std::string listed = "[General]\nsMasterServer = 127.0.0.1\n[Multiplayer]\nsLanBroadcast = 127.0.0.1\n";
    ProgramCopy host("", listed), player("", listed);
    QV_NEED_X_SERVER(host.x);
    QV_NEED_X_SERVER(player.x);
    host.environment["QUORVANE_TEST_LAN_PORT"] = std::to_string(lanPort);
    player.environment["QUORVANE_TEST_LAN_PORT"] = std::to_string(lanPort);
    ASSERT_TRUE(host.start()) << host.driver.readLog();
    ASSERT_TRUE(player.start()) << player.driver.readLog();

    // The host: Multiplayer, a long server name, its port, Host (the game is public unless unticked).
    host.openMultiplayerMenu();
    std::this_thread::sleep_for(1s);
    host.retype(serverNameX, serverNameY, "Loopback proving ground of the test");
    host.retype(hostPortX, portY, std::to_string(port));
    host.click(hostX, buttonsY);
    ASSERT_TRUE(host.driver.logged("Lobby opened", 30s)) << host.driver.text();

    // The player's Internet list shows the host's row within ten seconds of the menu opening.
    player.openMultiplayerMenu();
    std::string why;
    qvtest::XwdImage screen;
    EXPECT_TRUE(qvtest::screenUntil(player.x.display(), player.home.path().string(), screen,
                                    [](const qvtest::XwdImage& s) { return firstRowTextEnd(s) > hostRowExtent; },
                                    250ms, 10s, why))
        << "the Internet list never showed the host " << why << "\n" << player.driver.readLog();
    EXPECT_TRUE(player.driver.logged("Got server list chunk", 5s)) << player.driver.text();

    // The LAN tab: the probe's answer lists the host again.
    const size_t beforeLan = player.driver.readLog().size();
    player.click(lanX, lanY);
    ASSERT_TRUE(player.driver.logged("Pong from 127.0.0.1|" + std::to_string(port), 10s, beforeLan))
        << player.driver.text();
    EXPECT_TRUE(qvtest::screenUntil(player.x.display(), player.home.path().string(), screen,
                                    [](const qvtest::XwdImage& s) { return firstRowTextEnd(s) > hostRowExtent; },
                                    250ms, 10s, why))
        << "the LAN list never showed the host " << why;

    // A double click on the row joins.
    ASSERT_TRUE(qvtest::runXdotool({"mousemove", std::to_string(listLeft + 100), std::to_string(firstRowY), "click",
                                    "--repeat", "2", "--delay", "80", "1"},
                                   player.x.display()));
    ASSERT_TRUE(player.driver.logged("Successfully connected to 127.0.0.1|" + std::to_string(port), 30s))
        << player.driver.text();
    ASSERT_TRUE(host.driver.logged("New player connected from 127.0.0.1|", 30s)) << host.driver.text();

    // "a#b" in the player's chat (its lobby opened with the connection): the host logs it as it travelled (the '#'
    // doubled) and shows it in its chat.
    std::this_thread::sleep_for(2s);
    const qvtest::XwdImage hostBefore = host.shot();
    player.click(chatInputX, chatInputY);
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "60", "a#b"}, player.x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "Return"}, player.x.display()));
    EXPECT_TRUE(host.driver.logged("> a##b\n", 20s)) << host.driver.text();
    qvtest::XwdImage hostAfter;
    EXPECT_TRUE(qvtest::screenUntil(host.x.display(), host.home.path().string(), hostAfter,
                                    [&](const qvtest::XwdImage& s) {
                                        return changedPixels(hostBefore, s, chatLeft, chatTop, chatRight,
                                                             chatBottom) > 30;
                                    },
                                    250ms, 10s, why))
        << "the host's chat never showed the line " << why;

    // The host's remove button on the player's row kicks it (and bans it for a minute).
    host.click(removeX, swatchY(1));
    ASSERT_TRUE(host.driver.logged(" has been kicked", 20s)) << host.driver.text();
    ASSERT_TRUE(player.driver.logged("Server shutting down", 20s)) << player.driver.text();

    // The player tries again by the address: refused, banned.
    std::this_thread::sleep_for(1s);
    const qvtest::XwdImage beforeRetry = player.shot();
    player.joinGame(port);
    ASSERT_TRUE(player.driver.logged("You have been banned from 127.0.0.1|" + std::to_string(port), 30s))
        << player.driver.text();
    EXPECT_TRUE(qvtest::screenUntil(player.x.display(), player.home.path().string(), screen,
                                    [&](const qvtest::XwdImage& s) {
                                        return changedPixels(beforeRetry, s, 312, 300, 712, 470) > 500;
                                    },
                                    250ms, 10s, why))
        << "no dialog on the player's screen " << why;

    host.x.closeWindow(host.window);
    player.x.closeWindow(player.window);
    EXPECT_TRUE(host.program->wait(120s).ended);
    EXPECT_TRUE(player.program->wait(120s).ended);
    EXPECT_TRUE(master.signal(SIGTERM));
    EXPECT_TRUE(master.wait(10s).ended) << master.output();
}

} // namespace
