// Under X, by seeded random input: a player's hands doing whatever they like in a quick-start game must never crash
// the program, stop its frames or make it log a fault. Each seed draws a fixed list of actions (clicks of every
// button, drags, the wheel, keys, the console, typed text) spread over the whole window and over the windows and
// buttons the interface names in its marks, which F2-F6 and Escape open; then the program must still draw (its frame
// beat goes on), end with status 0 when its window is closed, and leave no crash report. tools/random_input_session.py
// does the same for minutes, against a sanitized build.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_window_driver.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The interface's named elements the hands aim at: a name, or a prefix ending in ':' for a row of buttons.
constexpr std::array named = {
    "top_bar.pause", "top_bar.slow_down", "top_bar.speed_up", "top_bar.messages", "top_bar.designer",
    "top_bar.research", "top_bar.diplomacy", "top_bar.fleets", "top_bar.system", "message_log",
    "message_log.filter", "selection", "designer", "designer.cell:", "designer.hull:", "designer.part:",
    "designer.name", "designer.save", "research", "research.tech:", "diplomacy", "diplomacy.clause:",
    "diplomacy.empires", "diplomacy.propose", "diplomacy.war", "diplomacy.peace", "fleets", "fleets.list",
    "fleets.form", "fleets.disband", "fleets.rename", "planet_window", "planet_window.build:", "gui.escape",
    "gui.escape.resume", "gui.escape.save", "gui.escape.options", "gui.orders"};
// No Tab: focus moved by the keyboard onto the game menu's Quit, and Return there, would end the game by luck.
constexpr std::array keys = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
                             "Escape", "Return", "space", "BackSpace", "Delete", "Left", "Right", "Up", "Down",
                             "Prior", "Next", "plus", "minus", "a", "d", "f", "g", "m", "q", "s", "w", "x", "1", "5",
                             "ctrl+a"};
constexpr std::array windowKeys = {"F2", "F3", "F4", "F5", "F6", "Escape"};
// Console lines that stay inside the game, with odd numbers.
constexpr std::array consoleLines = {"fov nan", "fov -1e308", "shake 1e308", "zoom_to -5", "aspect 0",
                                     "zplane -1 0", "cam_offset inf", "set_y_offset nan", "list_designs",
                                     "list_systems", "game_setting SYSTEM_COUNT 1e308", "cl_showfps 1",
                                     "count_callbacks", "nosuchcommand 42"};
// Clicks here leave the game on purpose; the hands drop them.
constexpr std::array leaving = {"gui.escape.quit", "gui.escape.main_menu"};

// Log lines that say the program met a fault of its own.
constexpr std::array faultMarks = {"Script Exception", "Interface script error", "Formula Error", "Building minidump"};

class RandomHands {
public:
    RandomHands(unsigned seed, std::string display, int width, int height)
        : draw(seed), xDisplay(std::move(display)), w(width), h(height)
    {
    }

    // One action drawn from the seed; points in a named element are placed by the element's newest mark in `log`.
    void act(const std::string& log)
    {
        const unsigned kind = pick(100);
        if (kind < 45) { // a click: anywhere, or in a named element
            const char* button = std::array{"1", "1", "1", "3", "3", "2"}[pick(6)];
            const int repeat = pick(5) == 0 ? 2 : 1;
            const char* name = pick(2) ? named[pick(named.size())] : nullptr;
            const unsigned index = pick(1000);
            const auto [px, py] = point(log, name, index);
            if (!leaves(log, px, py))
                xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "--repeat",
                         std::to_string(repeat), "--delay", "80", button});
        } else if (kind < 53) { // a drag
            const char* button = std::array{"1", "1", "3", "2"}[pick(4)];
            const auto [ax, ay] = point(log, nullptr, 0);
            const auto [bx, by] = point(log, nullptr, 0);
            if (!leaves(log, ax, ay) && !leaves(log, bx, by))
                xdotool({"mousemove", std::to_string(ax), std::to_string(ay), "mousedown", button, "sleep", "0.05",
                         "mousemove", std::to_string(bx), std::to_string(by), "sleep", "0.05", "mouseup", button});
        } else if (kind < 61) { // the wheel
            const auto [px, py] = point(log, nullptr, 0);
            xdotool({"mousemove", std::to_string(px), std::to_string(py), "click", "--repeat",
                     std::to_string(1 + pick(8)), "--delay", "30", pick(2) ? "4" : "5"});
        } else if (kind < 81) {
            xdotool({"key", keys[pick(keys.size())]});
        } else if (kind < 92) {
            xdotool({"key", windowKeys[pick(windowKeys.size())]});
        } else if (kind < 96) { // the console: a line, entered, and the console closed again
            xdotool({"key", "asciitilde"});
            xdotool({"type", "--delay", "15", consoleLines[pick(consoleLines.size())]});
            xdotool({"key", "Return"});
            xdotool({"key", "asciitilde"});
        } else {
            static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789 .,-+%/:'\"()[]";
            std::string text;
            for (unsigned n = 1 + pick(16); n > 0; --n)
                text += letters[pick(sizeof letters - 1)];
            xdotool({"type", "--delay", "15", text});
        }
    }

private:
    // The same on every library: a plain modulo of the engine's numbers, not a distribution.
    unsigned pick(size_t n) { return unsigned(draw() % n); }

    std::pair<int, int> point(const std::string& log, const char* name, unsigned index)
    {
        const int fx = int(pick(1000)), fy = int(pick(1000));
        qvtest::UiRect box{0, 0, w, h};
        if (name) {
            std::vector<qvtest::UiRect> found;
            const std::string wanted = name;
            if (wanted.back() == ':') {
                // Every button of the row, in the order the log names them.
                const std::regex mark("UI rect \"(" + std::regex_replace(wanted, std::regex(R"([.])"), R"(\.)") +
                                      "[^\"]*)\": ");
                std::vector<std::string> names;
                for (std::sregex_iterator it(log.begin(), log.end(), mark), end; it != end; ++it)
                    if (std::find(names.begin(), names.end(), (*it)[1]) == names.end())
                        names.push_back((*it)[1]);
                for (const std::string& n : names)
                    if (const auto r = qvtest::shownUiRect(log, n))
                        found.push_back(*r);
            } else if (const auto r = qvtest::shownUiRect(log, wanted)) {
                found.push_back(*r);
            }
            if (!found.empty())
                box = found[index % found.size()];
        }
        return {std::clamp(box.x + box.w * fx / 1000, 0, w - 1), std::clamp(box.y + box.h * fy / 1000, 0, h - 1)};
    }

    static bool leaves(const std::string& log, int px, int py)
    {
        return std::any_of(leaving.begin(), leaving.end(), [&](const char* name) {
            const auto r = qvtest::shownUiRect(log, name);
            return r && px >= r->x && px < r->x + r->w && py >= r->y && py < r->y + r->h;
        });
    }

    void xdotool(const std::vector<std::string>& arguments) { qvtest::runXdotool(arguments, xDisplay); }

    std::mt19937 draw;
    std::string xDisplay;
    int w, h;
};

// The frame count of the newest "Test frame beat" line; 0 before the first.
unsigned newestBeat(const std::string& log)
{
    const size_t at = log.rfind("Test frame beat ");
    return at == std::string::npos ? 0u : unsigned(std::stoul(log.substr(at + 16)));
}

class RandomInputProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    qvtest::XServer x;
};

TEST_F(RandomInputProgram, SeededHandsNeitherCrashNorStopTheGame)
{
    constexpr int actionsPerSeed = 160;
    for (const unsigned seed : {7211u, 90417u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const qvtest::TempHome home;
        const fs::path root = home.path() / "Documents/My Games/Quorvane";
        qvtest::GameWindowDriver game{x.display(), root / "log.txt"};
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_UI_RECTS"] = "1";
        environment["QUORVANE_TEST_FRAME_BEAT"] = "10";
        environment["QUORVANE_TEST_SEED"] = std::to_string(seed);
        qvtest::RunningProgram program({"-quickstart", "-verbose"}, environment);
        ASSERT_TRUE(program.started()) << program.problem();
        const qvtest::XServer::Window window = x.waitForWindow("Quorvane", 120s);
        ASSERT_NE(window.id, 0u) << program.output();
        ASSERT_TRUE(game.shown("top_bar.pause", 120s)) << game.text() << program.output();
        ASSERT_TRUE(game.logged("Test frame beat ", 60s)) << game.text();
        ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));

        RandomHands hands(seed, x.display(), window.width, window.height);
        for (int n = 0; n < actionsPerSeed; ++n) {
            hands.act(game.readLog());
            if (n % 20 == 19) // the focus back on the game's window, had anything taken it
                qvtest::onGameWindow({"windowfocus", "--sync"}, x.display());
        }

        // Still drawing after all that: a beat newer than any logged while the hands were at it.
        const unsigned beatAfterInput = newestBeat(game.readLog());
        EXPECT_TRUE(qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            return newestBeat(game.readLog()) > beatAfterInput;
        }, 60s)) << "the program still draws frames\n" << game.text() << program.output();

        x.closeWindow(window);
        const qvtest::ProgramEnd end = program.wait(120s);
        EXPECT_TRUE(end.ended && end.exitCode == 0)
            << "ended " << end.ended << " status " << end.exitCode << " signal " << end.signal << "\n"
            << game.readLog() << program.output();
        const std::string log = game.readLog();
        EXPECT_NE(log.find("Quit message received."), std::string::npos) << "it ended by the close\n" << log;
        for (const char* mark : faultMarks)
            EXPECT_EQ(log.find(mark), std::string::npos) << mark << "\n" << log;
        for (const auto& entry : fs::directory_iterator(root))
            EXPECT_NE(entry.path().extension(), ".mdmp") << entry.path();
    }
}

} // namespace
