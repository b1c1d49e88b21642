// End to end: a copy of the real program and the test's own IRC server. The main menu's chat button opens the chat
// window, which joins the channel and shows its topic; the program then ends with the window open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/net/irc_stand_in.h"
#include "tests/net/program_copy.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

// The main menu's chat button (under the update check), and the chat window: 500 x 350 at the screen's right edge,
// centred.
constexpr int chatButtonX = 1024 - 66, chatButtonY = 66;
constexpr int windowLeft = 1024 - 500, windowTop = (768 - 350) / 2, windowRight = 1024, windowBottom = windowTop + 350;
constexpr int firstLineBottom = windowTop + 48; // the log's first line of text ends above

// Pixels in the topic's light green, from `top` down.
int topicPixels(const qvtest::XwdImage& s, int top = windowTop)
{
    int n = 0;
    for (int y = top; y < windowBottom; ++y)
        for (int x = windowLeft; x < windowRight; ++x) {
            const qvtest::Rgb p = s.at(x, y);
            n += p.g > 215 && p.r > 130 && p.r < 210 && p.b > 130 && p.b < 210;
        }
    return n;
}

TEST(IrcProgram, TheMenusChatButtonOpensTheChannelShowingItsTopic)
{
    IrcStandIn server;
    ASSERT_TRUE(server.ready()) << "no IRC server";
    ProgramCopy player("", "[irc]\nsServer = 127.0.0.1\niPort = " + std::to_string(server.port()) + "\n");
    QV_NEED_X_SERVER(player.x);
    ASSERT_TRUE(player.start()) << player.driver.readLog();
    EXPECT_LT(topicPixels(player.shot()), 5) << "the menu alone shows no topic";

    player.click(chatButtonX, chatButtonY);
    std::string why;
    qvtest::XwdImage screen;
    EXPECT_TRUE(qvtest::screenUntil(player.x.display(), player.home.path().string(), screen,
                                    [](const qvtest::XwdImage& s) { return topicPixels(s) > 40; }, 250ms, 30s, why))
        << "the chat window never showed the channel's topic " << why << "\n" << player.driver.readLog();

    // The topic is the log's first line, once: the join brings it, and the window asks for it only without one.
    std::this_thread::sleep_for(2s);
    EXPECT_LT(topicPixels(player.shot(), firstLineBottom), 5) << "the topic shows twice";

    // The program ends with the window open and the chat connected: its thread is ended, not left running.
    player.x.closeWindow(player.window);
    const qvtest::ProgramEnd end = player.program->wait(120s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << player.program->output();
}

} // namespace
