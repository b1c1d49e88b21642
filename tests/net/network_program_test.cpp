// End to end: three copies of the real program, each under its own X server, at the main menu. One hosts and one
// joins by their autoexec.ini; a third that gives another connection password sees the refusal in a dialog and
// never becomes a player; closing the joined program's window tells the host it left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/menus/menu_program.h"
#include "tests/net/loopback.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_window_driver.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// One copy of the program with its own home, X server and autoexec.ini, and its log read back.
struct Copy {
    Copy(const std::string& autoexec, const std::string& config)
    {
        qvtest::writeFileBytes(root() / "autoexec.ini", autoexec + "\n");
        if (!config.empty())
            qvtest::writeFileBytes(root() / "config.cfg", config);
    }
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    bool start()
    {
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_UPNP_LOOPBACK"] = "1";
        program = std::make_unique<qvtest::RunningProgram>(std::vector<std::string>{"-verbose"}, environment);
        return program->started();
    }

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::GameWindowDriver log{x.display(), root() / "log.txt"};
    std::unique_ptr<qvtest::RunningProgram> program;
};

// Pixels in the box around the screen's centre, where a message box opens, that have the dialog body's navy.
int dialogBodyPixels(const qvtest::XwdImage& screen)
{
    const int cx = screen.width() / 2, cy = screen.height() / 2;
    int n = 0;
    for (int y = cy - 20; y < cy + 20; ++y)
        for (int x = cx - 70; x < cx + 70; ++x) {
            const qvtest::Rgb p = screen.at(x, y);
            n += std::abs(p.r - 29) < 8 && std::abs(p.g - 36) < 8 && std::abs(p.b - 49) < 8;
        }
    return n;
}

TEST(NetworkProgram, AHostAndAClientConnectAWrongPasswordIsRefusedAndLeavingIsNoticed)
{
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    const std::string address = "127.0.0.1:" + std::to_string(port);
    Copy host("host " + std::to_string(port), "");
    Copy joiner("connect " + address, "");
    Copy stranger("connect " + address, "[Multiplayer]\nsConnectionPassword = not-the-groups\n");
    QV_NEED_X_SERVER(host.x);
    QV_NEED_X_SERVER(joiner.x);
    QV_NEED_X_SERVER(stranger.x);

    ASSERT_TRUE(host.start()) << host.program->problem();
    qvtest::XServer::Window hostWindow;
    qvtest::XwdImage hostScreen;
    ASSERT_TRUE(menutest::waitForMainMenu(host.x, host.home.path(), hostWindow, hostScreen)) << host.log.text();

    // The joiner: admitted, a player of the host.
    ASSERT_TRUE(joiner.start()) << joiner.program->problem();
    ASSERT_TRUE(joiner.log.logged("Successfully connected to 127.0.0.1|" + std::to_string(port), 120s))
        << joiner.log.text();
    ASSERT_TRUE(host.log.logged("New player connected from 127.0.0.1|", 30s)) << host.log.text();

    // The stranger: refused with the reason in a dialog, and never a player.
    ASSERT_TRUE(stranger.start()) << stranger.program->problem();
    qvtest::XServer::Window strangerWindow;
    qvtest::XwdImage strangerScreen;
    ASSERT_TRUE(menutest::waitForMainMenu(stranger.x, stranger.home.path(), strangerWindow, strangerScreen));
    std::string why;
    const bool refused = qvtest::screenUntil(stranger.x.display(), stranger.home.path().string(), strangerScreen,
                                             [](const qvtest::XwdImage& s) { return dialogBodyPixels(s) > 2000; },
                                             300ms, 60s, why);
    EXPECT_TRUE(refused) << "the refusal's dialog " << why;
    hostScreen = qvtest::captureScreen(host.x.display(), host.home.path().string(), why);
    EXPECT_LT(dialogBodyPixels(hostScreen), 500) << "the same place of the menu without a dialog";
    const std::string& hostLog = host.log.readLog();
    size_t players = 0;
    for (size_t at = hostLog.find("New player connected"); at != std::string::npos;
         at = hostLog.find("New player connected", at + 1))
        ++players;
    EXPECT_EQ(players, 1u) << hostLog;
    EXPECT_EQ(qvtest::readFileBytes(stranger.root() / "log.txt").find("not-the-groups"), std::string::npos)
        << "a password is never logged";
    EXPECT_EQ(qvtest::readFileBytes(host.root() / "config.cfg").find("sConnectionPassword"), std::string::npos)
        << "the password setting is not written into the file";

    // The joiner's window closed: the host names the player that left.
    const qvtest::XServer::Window joinerWindow = joiner.x.waitForWindow("Quorvane", 30s);
    ASSERT_NE(joinerWindow.id, 0u);
    joiner.x.closeWindow(joinerWindow);
    EXPECT_TRUE(host.log.logged("Client 'Player 2' from 127.0.0.1|", 60s)) << host.log.text();
    const qvtest::ProgramEnd joinerEnd = joiner.program->wait(120s);
    EXPECT_TRUE(joinerEnd.ended && joinerEnd.exitCode == 0) << joiner.program->output();

    stranger.x.closeWindow(strangerWindow);
    host.x.closeWindow(hostWindow);
    EXPECT_TRUE(stranger.program->wait(120s).ended);
    const qvtest::ProgramEnd hostEnd = host.program->wait(120s);
    EXPECT_TRUE(hostEnd.ended && hostEnd.exitCode == 0) << host.program->output();
}

} // namespace
