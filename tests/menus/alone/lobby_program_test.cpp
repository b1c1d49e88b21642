// End to end: the real program on a private X server opens the lobby from New Game, wearing the frame skin; by
// mouse a computer player's difficulty changes, a computer player is added and the ring map chosen, and Play starts
// a game with exactly the lobby's five empires on that map. The save of that game, loaded in this process, holds the
// same empires, and the next lobby comes back with the same teams, difficulties and map from the last setup. A
// program of its own: the load leaves every library registered and a game loaded until the process ends.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/menus/saved_empires.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_tools.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using qvtest::runXTool;

// The image buttons' rows from the bottom (as the main menu lays them out); New Game is the fifth.
int buttonCentreY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }
constexpr int newGameRow = 4;

// The lobby is 912 x 690 pixels, centred; its elements lie at fixed places inside it.
struct LobbyPlace {
    int left, top;
    LobbyPlace(int width, int height) : left(width / 2 - 456), top(height / 2 - 345) {}
};
// Row r's difficulty list: the player panel at (8, 47), rows 38 high from y 2 (x 2), the list at (470, 6)-(580, 30)
// in its row. Its drop-down list opens right below it.
constexpr int difficultyX = 8 + 2 + 500;
int difficultyY(int row) { return 47 + 2 + 38 * row + 18; }
constexpr int difficultyBottom = 47 + 2 + 30; // in row 0
// The map list at (515, 324)-(891, 344).
constexpr int mapListX = 600, mapListY = 334, mapListBottom = 344;
// A drop-down list's first item: a few pixels into the list, whatever the font's height.
constexpr int firstItem = 4;

// One row of the lobby's log line.
struct LobbyRow {
    std::string name;
    int team = 0;
    bool computer = false;
    int difficulty = -1, personality = -1;
};
struct LobbyLine {
    std::string map;
    std::vector<LobbyRow> rows;
};

// The newest "Lobby <occasion>:" line of the log.
std::optional<LobbyLine> lastLobbyLine(const std::string& log, const std::string& occasion)
{
    const std::string head = "Lobby " + occasion + ": map \"";
    const size_t at = log.rfind(head);
    if (at == std::string::npos || log.find('\n', at) == std::string::npos)
        return std::nullopt;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    static const std::regex whole(R"re(Lobby [a-z ]+: map "([^"]*)", (\d+) rows: (.*))re");
    static const std::regex row(R"re("([^"]*)" team (\d+) (player|computer difficulty (\d+) personality (\d+)))re");
    std::smatch m;
    if (!std::regex_match(line, m, whole))
        return std::nullopt;
    LobbyLine found{m[1], {}};
    const std::string rows = m[3];
    for (auto it = std::sregex_iterator(rows.begin(), rows.end(), row); it != std::sregex_iterator(); ++it) {
        const std::smatch& r = *it;
        LobbyRow entry{r[1], std::stoi(r[2]), r[3] != "player"};
        if (entry.computer) {
            entry.difficulty = std::stoi(r[4]);
            entry.personality = std::stoi(r[5]);
        }
        found.rows.push_back(entry);
    }
    if (found.rows.size() != size_t(std::stoi(m[2])))
        return std::nullopt;
    return found;
}

// What the game summary says of each empire: its name, team and the computer player's settings.
struct EmpireChoices {
    std::string name;
    int team = 0;
    double difficulty = -1, personality = -1;
};
std::vector<EmpireChoices> summaryChoices(const std::string& log)
{
    static const std::regex line(R"(Game summary: (.+): team (\d+), Difficulty ([-0-9.e]+), Personality ([-0-9.e]+),)");
    std::vector<EmpireChoices> found;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back({(*it)[1], std::stoi((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])});
    return found;
}

// The skin image's colour at a pixel, read as the engine reads it.
qvtest::Rgb skinColour(int x, int y)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL, {64, 64});
    qvtest::Rgb colour{-100, -100, -100}; // matches nothing when the image cannot be read
    if (!device)
        return colour;
    const std::string path = (qvtest::sourceDir() / "Images/GUI/gui_skin.png").string();
    if (irr::video::IImage* image = device->getVideoDriver()->createImageFromFile(path.c_str())) {
        const irr::video::SColor c = image->getPixel(irr::u32(x), irr::u32(y));
        colour = {int(c.getRed()), int(c.getGreen()), int(c.getBlue())};
        image->drop();
    }
    device->drop();
    return colour;
}

class LobbyProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }

    // The program and the main menu on the screen.
    void startToMenu(qvtest::RunningProgram& program)
    {
        ASSERT_TRUE(program.started()) << program.problem();
        qvtest::XwdImage screen;
        ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, screen)) << program.output() << log();
        place = LobbyPlace(window.width, window.height);
    }

    // A press and release at a screen point. What it does is awaited on the log, never on the clock: the program
    // takes the events in the order they come.
    void clickAt(int px, int py)
    {
        ASSERT_TRUE(runXTool({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}, x.display()));
        ASSERT_TRUE(runXTool({"xdotool", "mousemove", "--sync", std::to_string(px), std::to_string(py)}, x.display()));
        ASSERT_TRUE(runXTool({"xdotool", "click", "1"}, x.display()));
    }
    void clickInLobby(int px, int py) { clickAt(place.left + px, place.top + py); }

    // Waits (a minute at most) for a lobby line of the occasion that `wanted` accepts.
    template <class Wanted>
    std::optional<LobbyLine> waitForLobby(const std::string& occasion, Wanted&& wanted)
    {
        std::optional<LobbyLine> line;
        const bool seen = qvtest::waitUntil([&] {
            std::this_thread::sleep_for(100ms); // each look reads the whole log
            line = lastLobbyLine(log(), occasion);
            return line && wanted(*line);
        }, 60s);
        return seen ? line : std::nullopt;
    }

    // The main menu's New Game, and the lobby it opens.
    std::optional<LobbyLine> openLobby()
    {
        clickAt(100, buttonCentreY(window.height, newGameRow));
        return waitForLobby("opened", [](const LobbyLine&) { return true; });
    }

    // The frame's left border and the separator under the headings in the skin image's colours.
    void expectFrameSkin()
    {
        const qvtest::Rgb border = skinColour(193, 100); // "WindowFrame" at (192, 64)-(256, 128), a 6-pixel rim
        const qvtest::Rgb separator = skinColour(96, 129); // "HSep" at (64, 128)-(128, 132)
        const int left = place.left, top = place.top;
        qvtest::XwdImage screen;
        std::string why;
        // Nearly every pixel: the test looks for the skin's pieces, not for a pixel-exact drawing.
        const auto borderPixels = [&](const qvtest::XwdImage& s) {
            return qvtest::countColour(s, left + 1, top + 60, left + 5, top + 600, border);
        };
        const auto separatorPixels = [&](const qvtest::XwdImage& s) {
            return qvtest::countColour(s, left + 20, top + 42, left + 890, top + 45, separator);
        };
        const bool shown = qvtest::screenUntil(
            x.display(), home.path().string(), screen,
            [&](const qvtest::XwdImage& s) {
                return borderPixels(s) > 4 * 540 * 9 / 10 && separatorPixels(s) > 870 * 3 * 9 / 10;
            },
            200ms, 60s, why);
        EXPECT_TRUE(shown) << why << "\nborder " << borderPixels(screen) << " of " << 4 * 540 << ", separator "
                           << separatorPixels(screen) << " of " << 870 * 3;
    }

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
    LobbyPlace place{0, 0};
};

size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Each row's empire, by name, with the row's team, difficulty and personality (a player's record keeps the
// defaults, difficulty 3 and personality 0).
void expectEmpiresOfRows(const std::vector<LobbyRow>& rows, const std::string& log)
{
    const std::vector<EmpireChoices> empires = summaryChoices(log);
    ASSERT_EQ(empires.size(), rows.size()) << log;
    for (const LobbyRow& row : rows) {
        const auto it = std::find_if(empires.begin(), empires.end(),
                                     [&](const EmpireChoices& e) { return e.name == row.name; });
        ASSERT_NE(it, empires.end()) << "no empire \"" << row.name << "\"\n" << log;
        EXPECT_EQ(it->team, row.team) << row.name;
        EXPECT_EQ(it->difficulty, row.computer ? row.difficulty : 3) << row.name;
        EXPECT_EQ(it->personality, row.computer ? row.personality : 0) << row.name;
    }
}

TEST_F(LobbyProgram, NewGameAddAIAndPlayStartAGameWithTheLobbysEmpires)
{
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SECONDS"] = "3";
    environment["QUORVANE_TEST_SAVE_AT_END"] = "lobby_test";
    std::vector<LobbyRow> played;
    {
        qvtest::RunningProgram program({"-verbose"}, environment);
        startToMenu(program);
        const std::optional<LobbyLine> opened = openLobby();
        ASSERT_TRUE(opened) << program.output() << log();
        ASSERT_EQ(opened->rows.size(), 4u);
        EXPECT_EQ(opened->map, "spiral.as") << "the first lobby shows the default map";
        ASSERT_EQ(opened->rows[1].difficulty, 3) << "a new computer player's difficulty";
        expectFrameSkin();

        // Row 1's difficulty list, then the list's first entry.
        clickInLobby(difficultyX, difficultyY(1));
        clickInLobby(difficultyX, difficultyBottom + 38 + firstItem);
        const auto rowOneIsPassive = [](const LobbyLine& l) { return l.rows.size() > 1 && l.rows[1].difficulty == 0; };
        ASSERT_TRUE(waitForLobby("changed", rowOneIsPassive))
            << "the difficulty list never gave its first entry\n" << log();
        clickInLobby(824, 300); // Add AI
        ASSERT_TRUE(waitForLobby("changed", [](const LobbyLine& l) { return l.rows.size() == 5; })) << log();
        // The map list is sorted by file name: the ring comes first.
        clickInLobby(mapListX, mapListY);
        clickInLobby(mapListX, mapListBottom + firstItem);
        ASSERT_TRUE(waitForLobby("changed", [](const LobbyLine& l) { return l.map == "ring.as"; }))
            << "the map list never gave the ring\n" << log();
        clickInLobby(541, 671); // Play
        const qvtest::ProgramEnd end = program.wait(300s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
        const std::string text = log();
        const std::optional<LobbyLine> play = lastLobbyLine(text, "play");
        ASSERT_TRUE(play) << text;
        EXPECT_EQ(play->map, "ring.as");
        played = play->rows;
        ASSERT_EQ(played.size(), 5u) << "the player and four computer players";
        EXPECT_EQ(played[1].difficulty, 0);
        EXPECT_EQ(countOf(text, ": planets "), 5u) << text;
        expectEmpiresOfRows(played, text);
        EXPECT_NE(text.find("ring.as\" makes the galaxy"), std::string::npos) << text;
        EXPECT_NE(text.find("Game summary: saved as lobby_test"), std::string::npos) << text;
        const std::string setup = qvtest::readFileBytes(root() / "last_setup.xml");
        EXPECT_EQ(countOf(setup, "<emp>"), 4u) << setup;
    }
    environment.erase("QUORVANE_TEST_SAVE_AT_END");
    {
        // The save, loaded here by the program's own load driver.
        const std::vector<menutest::SavedEmpire> saved =
            menutest::readSavedEmpires((root() / "Saves/").string(), "lobby_test");
        ASSERT_EQ(saved.size(), played.size());
        for (size_t i = 0; i < saved.size(); ++i) {
            EXPECT_EQ(saved[i].name, played[i].name) << "empire " << i;
            EXPECT_EQ(saved[i].team, played[i].team) << "empire " << i;
            EXPECT_EQ(saved[i].difficulty, played[i].computer ? played[i].difficulty : 3) << "empire " << i;
            EXPECT_EQ(saved[i].personality, played[i].computer ? played[i].personality : 0) << "empire " << i;
        }
    }
    {
        // The next New Game restores the last setup: the same teams, computer players and map.
        qvtest::RunningProgram program({"-verbose"}, environment);
        startToMenu(program);
        const std::optional<LobbyLine> opened = openLobby();
        ASSERT_TRUE(opened) << program.output() << log();
        EXPECT_EQ(opened->map, "ring.as");
        ASSERT_EQ(opened->rows.size(), played.size()) << log();
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(opened->rows[i].team, played[i].team) << "row " << i;
            EXPECT_EQ(opened->rows[i].computer, played[i].computer) << "row " << i;
            EXPECT_EQ(opened->rows[i].difficulty, played[i].difficulty) << "row " << i;
            EXPECT_EQ(opened->rows[i].personality, played[i].personality) << "row " << i;
        }
        x.closeWindow(window);
        const qvtest::ProgramEnd end = program.wait(120s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
    }
}

}
