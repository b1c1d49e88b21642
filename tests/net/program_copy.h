// A copy of the real program under its own X server and home, driven by clicks: what the multiplayer end-to-end
// tests share (the main menu's Multiplayer button, the Multiplayer menu's boxes and buttons, the lobby's).
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_window_driver.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_tools.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

namespace nettest {

// The main menu's image buttons from the bottom (Quit, Options, Multiplayer, ...), 46 pixels apart.
inline int menuButtonY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }
inline constexpr int multiplayerRow = 2;
// The Multiplayer menu's window stands at (202, 200); its boxes and buttons, by their centres.
inline constexpr int menuLeft = 202, menuTop = 200;
inline constexpr int joinPortX = menuLeft + 189, hostPortX = menuLeft + 448, portY = menuTop + 374;
inline constexpr int joinX = menuLeft + 274, hostX = menuLeft + 512, buttonsY = menuTop + 397;
// The lobby (on a 1024 x 768 screen): the colour swatch of row i, and Play.
inline constexpr int swatchX = 80;
inline int swatchY(int row) { return 105 + 38 * row; }
inline constexpr int playX = 596, playY = 709;
inline constexpr int takeoverX = 78, takeoverY = 447; // "Computer takes over", on at first
inline constexpr int allowSpectatorsX = 288, allowSpectatorsY = 447; // off at first
inline constexpr int addComputerX = 879, addComputerY = 338;

// A text's lines, without their ends.
inline std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of a digest that a client's digest mirrors: every object, every empire's planets and ships, and the
// statistics, research, designs and relations of the empires the client writes lines of (its own). Settings,
// what may be built, build queues and orders stay the host's.
inline std::string mirroredLines(const std::string& digest, const std::string& clientDigest)
{
    const auto empireOf = [](const std::string& line, std::string& family) -> std::string {
        std::istringstream words(line);
        std::string head, id;
        words >> head >> id >> family;
        return head == "empire" ? id : std::string();
    };
    std::set<std::string> mirrored;
    std::string family;
    std::istringstream client(clientDigest);
    for (std::string line; std::getline(client, line);)
        if (const std::string id = empireOf(line, family); !id.empty() && family != "planets")
            mirrored.insert(id);
    std::string kept;
    std::istringstream in(digest);
    for (std::string line; std::getline(in, line);) {
        const std::string id = empireOf(line, family);
        if (line.rfind("object ", 0) == 0)
            continue;
        if (id.empty() || family == "planets" || (mirrored.count(id) && family != "setting" && family != "structure"))
            kept += line + "\n";
    }
    return kept;
}

// A copy's master server: a loopback address no stand-in listens on, so that a copy's hosted game is announced to
// nobody (the server-list test runs its stand-in on 127.0.0.1).
inline constexpr const char* unlistedConfig = "[General]\nsMasterServer = 127.0.0.2\n";

struct ProgramCopy {
    // `config`: config.cfg's sections besides the window's size.
    explicit ProgramCopy(const std::string& gameSeconds, const std::string& config = unlistedConfig)
    {
        std::filesystem::create_directories(root());
        qvtest::writeFileBytes(root() / "config.cfg", "[Graphics]\nresolution = 1024x768\n" + config);
        environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_UPNP_LOOPBACK"] = "1";
        environment["QUORVANE_TEST_LAN_PORT"] = "0"; // copies side by side: each host's discovery on a port of its own
        environment["QUORVANE_TEST_TRANSFER_PAUSE_MS"] = "40"; // the galaxy takes seconds to arrive: the bar shows
        if (!gameSeconds.empty())
            environment["QUORVANE_TEST_GAME_SECONDS"] = gameSeconds;
    }
    std::filesystem::path root() const { return home.path() / "Documents/My Games/Quorvane"; }

    // Started, and at its main menu.
    bool start()
    {
        program = std::make_unique<qvtest::RunningProgram>(std::vector<std::string>{"-verbose"}, environment);
        return program->started() && menutest::waitForMainMenu(x, home.path(), window, screen);
    }
    void click(int px, int py) { ASSERT_TRUE(driver.clickAt(px, py)); }
    // Types into the box at the point what it should hold instead of its text.
    void retype(int px, int py, const std::string& text)
    {
        click(px, py);
        ASSERT_TRUE(qvtest::runXdotool({"key", "ctrl+a", "BackSpace"}, x.display()));
        ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", text}, x.display()));
    }
    void openMultiplayerMenu() { click(100, menuButtonY(window.height, multiplayerRow)); }
    // From the main menu: Multiplayer, the port in the box of hosting (or of joining), then Host (or Join).
    void hostGame(uint16_t port) { hostOrJoin(true, port); }
    void joinGame(uint16_t port) { hostOrJoin(false, port); }
    void hostOrJoin(bool host, uint16_t port)
    {
        openMultiplayerMenu();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        retype(host ? hostPortX : joinPortX, portY, std::to_string(port));
        click(host ? hostX : joinX, buttonsY);
    }
    // From the main menu: hosts on the port, adds two computer empires to the lobby (and lets spectators join), and
    // plays; returns once the game has started.
    void hostGameWithTwoComputers(uint16_t port, bool spectators)
    {
        hostGame(port);
        ASSERT_TRUE(driver.logged("Lobby opened", std::chrono::seconds(30))) << driver.text();
        click(addComputerX, addComputerY);
        click(addComputerX, addComputerY);
        if (spectators)
            click(allowSpectatorsX, allowSpectatorsY);
        click(playX, playY);
        ASSERT_TRUE(driver.logged("Game started:", std::chrono::seconds(120))) << driver.text();
    }
    qvtest::XwdImage shot()
    {
        std::string why;
        return qvtest::captureScreen(x.display(), home.path().string(), why);
    }
    // The game summary's empire names, and how many of them no computer plays.
    std::set<std::string> summaryEmpires(int& humans)
    {
        const std::string& text = driver.readLog();
        std::set<std::string> names;
        humans = 0;
        const std::string head = "Game summary: ";
        for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
            const size_t line = text.find('\n', at);
            const std::string body = text.substr(at + head.size(), line - at - head.size());
            const size_t planets = body.find(": planets ");
            if (planets == std::string::npos)
                continue;
            names.insert(body.substr(0, planets));
            humans += body.find("computer no") != std::string::npos;
        }
        return names;
    }

    qvtest::TempHome home;
    qvtest::XServer x;
    std::map<std::string, std::string> environment;
    qvtest::GameWindowDriver driver{x.display(), root() / "log.txt"};
    std::unique_ptr<qvtest::RunningProgram> program;
    qvtest::XServer::Window window;
    qvtest::XwdImage screen;
};

} // namespace nettest
