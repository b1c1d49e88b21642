// End to end: copies of the real program, each under its own X server, driven by clicks. One hosts from the
// Multiplayer menu, another joins by address; the joiner's lobby shows the host's rows; Play sends the galaxy to the
// joiner, whose bar fills while it arrives, and both play the same empires. A third joins the running game and
// cancels its wait, which takes it back to the main menu.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "tests/net/loopback.h"
#include "tests/net/program_copy.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

// Pixels of the wait's green bar along the bottom of the game's window (1024 x 768 at the screen's corner).
int barPixels(const qvtest::XwdImage& s)
{
    int n = 0;
    for (int y = 768 - 22; y < 768 - 10; ++y)
        for (int x = 0; x < 1024; ++x) {
            const qvtest::Rgb p = s.at(x, y);
            n += p.r < 20 && p.g > 235 && p.b < 20;
        }
    return n;
}

bool sameColour(const qvtest::Rgb& a, const qvtest::Rgb& b)
{
    return std::abs(a.r - b.r) < 6 && std::abs(a.g - b.g) < 6 && std::abs(a.b - b.b) < 6;
}

TEST(JoinProgram, AJoinerSharesTheHostsLobbyReceivesTheGalaxyAndPlaysTheSameEmpires)
{
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    // The joiner ends its game first: its clock follows the host's, which would end the game under it.
    ProgramCopy host("20"), joiner("15"), late("");
    QV_NEED_X_SERVER(host.x);
    QV_NEED_X_SERVER(joiner.x);
    QV_NEED_X_SERVER(late.x);
    ASSERT_TRUE(host.start()) << host.driver.readLog();
    ASSERT_TRUE(joiner.start()) << joiner.driver.readLog();
    ASSERT_EQ(host.window.width, 1024);
    ASSERT_EQ(host.window.height, 768);

    // The host: Multiplayer, its port, Host: its lobby opens.
    host.hostGame(port);
    ASSERT_TRUE(host.driver.logged("Lobby opened", 30s)) << host.driver.text();

    // The joiner: Multiplayer, the host's port, Join.
    joiner.joinGame(port);
    ASSERT_TRUE(joiner.driver.logged("Successfully connected to 127.0.0.1|" + std::to_string(port), 30s))
        << joiner.driver.text();
    ASSERT_TRUE(host.driver.logged("New player connected from 127.0.0.1|", 30s)) << host.driver.text();

    // Within a second of the host's next state the joiner shows the host's two rows: the same colours.
    std::string why;
    qvtest::XwdImage hostScreen, joinerScreen;
    const bool shared = qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        hostScreen = host.shot();
        joinerScreen = joiner.shot();
        for (int row = 0; row < 2; ++row)
            if (!sameColour(hostScreen.at(swatchX, swatchY(row)), joinerScreen.at(swatchX, swatchY(row))))
                return false;
        return true;
    }, 10s);
    EXPECT_TRUE(shared) << "the joiner's lobby rows are not the host's";

    // The joiner's empire stays its own when it leaves; then Play: the galaxy goes to the joiner, whose bar fills while it arrives.
    host.click(takeoverX, takeoverY);
    host.click(playX, playY);
    const bool barSeen = qvtest::screenUntil(joiner.x.display(), joiner.home.path().string(), joinerScreen,
                                             [](const qvtest::XwdImage& s) { return barPixels(s) > 200; }, 200ms,
                                             120s, why);
    EXPECT_TRUE(barSeen) << "the joiner's progress bar " << why;
    ASSERT_TRUE(host.driver.logged("Done sending galaxy...(", 120s)) << host.driver.text();

    // A third copy joins the running game and cancels its wait: back at the main menu, and gone from the host.
    ASSERT_TRUE(late.start()) << late.driver.readLog();
    late.joinGame(port);
    ASSERT_TRUE(late.driver.logged("Preparing Galaxy...", 120s)) << late.driver.text();
    qvtest::XwdImage lateScreen;
    ASSERT_TRUE(qvtest::screenUntil(late.x.display(), late.home.path().string(), lateScreen,
                                    [](const qvtest::XwdImage& s) { return barPixels(s) > 20; }, 200ms, 60s, why))
        << why;
    const size_t beforeCancel = host.driver.readLog().size();
    late.click(late.window.width - 55, late.window.height - 44);
    EXPECT_TRUE(menutest::waitForMainMenu(late.x, late.home.path(), late.window, lateScreen, 60s))
        << late.driver.readLog();
    EXPECT_TRUE(host.driver.logged(" disconnected\n", 60s, beforeCancel)) << host.driver.text();

    // Both play on and list the same empires; neither empire is the computer's.
    ASSERT_TRUE(host.driver.logged("Game summary: 20 game seconds", 240s)) << host.driver.text();
    ASSERT_TRUE(joiner.driver.logged("Game summary: 15 game seconds", 240s)) << joiner.driver.text();
    int hostHumans = 0, joinerHumans = 0;
    const std::set<std::string> hostEmpires = host.summaryEmpires(hostHumans);
    EXPECT_EQ(hostEmpires.size(), 2u) << host.driver.text();
    EXPECT_EQ(joiner.summaryEmpires(joinerHumans), hostEmpires);
    EXPECT_EQ(hostHumans, 2) << "the joiner plays its row's empire";

    EXPECT_TRUE(host.program->wait(120s).ended);
    EXPECT_TRUE(joiner.program->wait(120s).ended);
    late.x.closeWindow(late.window);
    EXPECT_TRUE(late.program->wait(120s).ended);
}

} // namespace
