// End to end under X, by synthetic input only: a new player's first minutes. From the main menu a game is started
// through the lobby (a fixed seed), the homeworld selected and a Scout queued in its window, a ship designed in the
// designer and saved, a research target picked, the home scouts sent off, the game saved from the escape menu, the
// main menu reached again and the save loaded with Load game, where a second ship is designed and the game saved
// again. The state-dump test hook tells what the player's empire holds after each save and in the loaded game;
// screenshots show the designer, research and diplomacy windows' frames and colour strips. The game is heard through
// OpenAL Soft's wave backend with the music off: its only sound in these minutes is the interface's click, so what
// proves it is the game's is when it sounds, in play after the lobby's click is over and again in the loaded game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_window_driver.h"
#include "tests/support/heard_sound.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xdotool.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The player's empire as one "State dump" block of the log gives it.
struct UnitState {
    std::string design;
    float x = 0, y = 0, z = 0;
    std::vector<std::pair<std::string, std::string>> orders; // kind, target ("point x y z", "object N", "none")
};
struct PlayerState {
    std::vector<std::string> designs;
    std::string research; // the target's id, empty for none
    std::vector<std::pair<std::string, unsigned>> queued; // item, count
    std::map<unsigned, UnitState> units;                  // by UID

    bool hasDesign(const std::string& name) const
    {
        return std::find(designs.begin(), designs.end(), name) != designs.end();
    }
    unsigned queuedOf(const std::string& item) const
    {
        unsigned n = 0;
        for (const auto& [what, count] : queued)
            n += what == item ? count : 0;
        return n;
    }
    std::set<unsigned> unitsOf(const std::string& design) const
    {
        std::set<unsigned> found;
        for (const auto& [uid, unit] : units)
            if (unit.design == design)
                found.insert(uid);
        return found;
    }
};

// The first complete block of that reason ("started", "saved") in the log from `from` on; none while it is not
// written.
std::optional<PlayerState> stateDump(const std::string& log, const std::string& reason, size_t from)
{
    const std::string begin = "State dump: begin " + reason + " ", end = "State dump: end " + reason + "\n";
    const size_t at = log.find(begin, from);
    if (at == std::string::npos)
        return std::nullopt;
    const size_t stop = log.find(end, at);
    if (stop == std::string::npos)
        return std::nullopt;
    PlayerState state;
    static const std::regex design("^State: design \"([^\"]*)\"");
    static const std::regex research("^State: research \"([^\"]*)\"");
    static const std::regex queued("^State: queue \\d+ \"[^\"]*\" item \"([^\"]*)\" count (\\d+)");
    static const std::regex unit("^State: unit (\\d+) \"([^\"]*)\" at (\\S+) (\\S+) (\\S+) order (\\S+)(?: automation)?"
                                 "(?: target (.*))?$");
    for (size_t line = log.find('\n', at) + 1; line < stop;) {
        const size_t next = log.find('\n', line);
        const std::string text = log.substr(line, next - line);
        line = next + 1;
        std::smatch m;
        if (std::regex_search(text, m, design)) {
            state.designs.push_back(m[1]);
        } else if (std::regex_search(text, m, research)) {
            state.research = m[1];
        } else if (std::regex_search(text, m, queued)) {
            state.queued.emplace_back(m[1], unsigned(std::stoul(m[2])));
        } else if (std::regex_search(text, m, unit)) {
            UnitState& u = state.units[unsigned(std::stoul(m[1]))];
            u.design = m[2];
            u.x = std::stof(m[3]);
            u.y = std::stof(m[4]);
            u.z = std::stof(m[5]);
            if (m[6] != "none")
                u.orders.emplace_back(m[6], m[7]);
        }
    }
    return state;
}

// The target point of the unit's first move order; none without one.
std::optional<std::array<float, 3>> moveTarget(const UnitState& unit)
{
    for (const auto& [kind, target] : unit.orders) {
        std::array<float, 3> p{};
        if (kind == "OrdT_Move" && std::sscanf(target.c_str(), "point %f %f %f", &p[0], &p[1], &p[2]) == 3)
            return p;
    }
    return std::nullopt;
}

// The main menu's image buttons by row from the bottom (as it lays them out): Load game is the fourth, New Game the
// fifth.
int menuButtonY(int windowHeight, int row) { return windowHeight - 44 - row * 46 - 16; }
constexpr int loadGameRow = 3, newGameRow = 4;

// The pitch of the interface's click, the only sound the game makes in these minutes (tools/make_sounds.py).
constexpr double clickHz = 3520;

class FirstMinutesProgram : public testing::Test {
protected:
    void SetUp() override { QV_NEED_X_SERVER(x); }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    // A screenshot on which the window's colour strip shows across most of its width.
    bool stripShows(const qvtest::UiRect& frame, qvtest::Rgb colour, qvtest::XwdImage& screen)
    {
        std::string why;
        return qvtest::screenUntil(x.display(), home.path().string(), screen, [&](const qvtest::XwdImage& s) {
            return qvtest::stripPixels(s, frame, colour) > frame.w / 2;
        }, 300ms, 60s, why);
    }
    // A screenshot on which the window's colour strip is gone: the window closed.
    bool stripGone(const qvtest::UiRect& frame, qvtest::Rgb colour, qvtest::XwdImage& screen, std::string& why)
    {
        return qvtest::screenUntil(x.display(), home.path().string(), screen, [&](const qvtest::XwdImage& s) {
            return qvtest::stripPixels(s, frame, colour) == 0;
        }, 300ms, 60s, why);
    }
    // Opens the escape menu (closing whatever windows are open first) and clicks its button; `before` gets the
    // screen just before the click.
    bool escapeMenu(const std::string& key, qvtest::XwdImage* before = nullptr)
    {
        std::optional<qvtest::UiRect> button;
        const bool open = qvtest::waitUntil([&] {
            qvtest::runXdotool({"key", "Escape"}, x.display());
            std::this_thread::sleep_for(700ms);
            button = qvtest::shownUiRect(game.readLog(), "gui.escape." + key);
            return button.has_value();
        }, 60s);
        if (open && before) {
            std::string why;
            *before = qvtest::captureScreen(x.display(), home.path().string(), why);
        }
        return open && game.clickAt(button->centreX(), button->centreY());
    }
    // Waits until the screen differs from `before` along the rectangle's edge: a window drawn there.
    bool drawnAt(const qvtest::XwdImage& before, const qvtest::UiRect& place)
    {
        std::string why;
        qvtest::XwdImage now;
        return before.width() > 0 &&
               qvtest::screenUntil(x.display(), home.path().string(), now, [&](const qvtest::XwdImage& s) {
                   return qvtest::changedAlongEdge(before, s, place) > place.w;
               }, 300ms, 60s, why);
    }

    // What the program plays is written to the wave file as it plays, so a sample's index tells when it sounded.
    // A mark is an index past every click made before the call: the file has grown a second since the call (a
    // click lasts 0.15 s, and what the backend holds unflushed is far less than the rest), so whatever sounds after
    // the mark was started by what the test did after the call.
    bool soundMark(size_t& mark)
    {
        const size_t wanted = heard.samplesWritten() + qvtest::heardRate;
        return qvtest::waitUntil([&] {
            std::this_thread::sleep_for(100ms);
            mark = heard.samplesWritten();
            return mark >= wanted;
        }, 60s);
    }
    // The interface's click between the marks: loud, and its pitch (tools/make_sounds.py gives no other sound
    // energy there) what sounds.
    void expectClick(const std::vector<std::int16_t>& samples, size_t from, size_t to, const std::string& what)
    {
        ASSERT_GE(samples.size(), to) << what;
        EXPECT_GT(qvtest::loudestWindow(samples, from, to), 300) << what << ": nothing heard\n" << text;
        EXPECT_GT(qvtest::strongestShare(samples, from, to, clickHz), 0.5) << what << ": not the click's pitch";
    }

    qvtest::TempHome home;
    const qvtest::HeardSound heard{home.path()};
    qvtest::XServer x;
    qvtest::GameWindowDriver game{x.display(), root() / "log.txt"};
    const std::string& text = game.text(); // the log as last read
};

TEST_F(FirstMinutesProgram, ANewPlayersFirstMinutesSurviveSaveAndLoad)
{
    // The player's options: a dragged box takes every own ship, not only the warships, no autosave comes between
    // the player's save and the load, and the music is off, so that what is heard is the game's own sounds.
    qvtest::writeFileBytes(root() / "config.cfg", "[General]\nbMilitaryDragSelect = false\nfAutosaveInterval = 0\n"
                                                  "[Sound]\nfMusicVolume = 0\n");
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    heard.addTo(environment);
    environment["QUORVANE_TEST_UI_RECTS"] = "1";
    environment["QUORVANE_TEST_STATE_DUMP"] = "1";
    environment["QUORVANE_TEST_SEED"] = "4242";
    qvtest::RunningProgram program({"-verbose"}, environment);
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XServer::Window window;
    qvtest::XwdImage screen;
    ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, screen)) << program.output() << game.readLog();
    size_t menuUnclicked = 0; // nothing clicked yet
    ASSERT_TRUE(soundMark(menuUnclicked)) << "the sound device writes\n" << program.output();

    // New Game, then Play in the lobby (912 x 690, centred) once it is drawn.
    ASSERT_TRUE(game.clickAt(100, menuButtonY(window.height, newGameRow)));
    const int lobbyLeft = window.width / 2 - 456, lobbyTop = window.height / 2 - 345;
    ASSERT_TRUE(drawnAt(screen, {lobbyLeft, lobbyTop, 912, 690})) << "the lobby opens";
    ASSERT_TRUE(game.clickAt(lobbyLeft + 541, lobbyTop + 671));
    ASSERT_TRUE(game.logged("Game loop start ", 120s)) << "Play starts the game\n" << text << program.output();
    ASSERT_TRUE(game.logged("State dump: end started\n", 120s)) << text;
    const std::optional<PlayerState> started = stateDump(text, "started", 0);
    ASSERT_TRUE(started) << text;
    const std::set<unsigned> scouts = started->unitsOf("Scout");
    ASSERT_FALSE(scouts.empty()) << "the player starts with scouts\n" << text;
    const unsigned scoutsAtStart = unsigned(scouts.size()) + started->queuedOf("Scout");
    EXPECT_FALSE(started->hasDesign("Test Frigate"));
    ASSERT_TRUE(game.shown("top_bar.pause")) << text;
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, x.display()));

    // The view comes to rest on the homeworld: drawn at the screen's centre.
    std::string why;
    qvtest::XwdImage view;
    ASSERT_TRUE(qvtest::screenUntil(x.display(), home.path().string(), view, [&](const qvtest::XwdImage& s) {
        int lit = 0;
        for (int py = window.height / 2 - 6; py < window.height / 2 + 6; ++py)
            for (int px = window.width / 2 - 6; px < window.width / 2 + 6; ++px) {
                const qvtest::Rgb p = s.at(px, py);
                lit += p.r + p.g + p.b > 90;
            }
        return lit > 40;
    }, 300ms, 60s, why)) << "the homeworld at the view's centre " << why;

    // The homeworld, at the view's centre, selected by a click (the panel names it), its window opened by a double
    // click and a Scout queued there.
    const size_t beforeSelection = game.readLog().size();
    ASSERT_TRUE(qvtest::waitUntil([&] {
        game.clickAt(window.width / 2, window.height / 2);
        std::this_thread::sleep_for(700ms);
        return game.readLog().find("Selection panel: ", beforeSelection) != std::string::npos;
    }, 60s)) << "a click selects the homeworld\n" << text;
    ASSERT_TRUE(qvtest::runXdotool({"click", "--repeat", "2", "--delay", "120", "1"}, x.display()));
    ASSERT_TRUE(game.shown("planet_window")) << "a double click opens the planet window\n" << text;
    size_t buildFrom = 0, buildTo = 0; // the lobby's Play and the double click are over
    ASSERT_TRUE(soundMark(buildFrom));
    const size_t beforeQueue = text.size();
    ASSERT_TRUE(game.clickMark("planet_window.build:Scout")) << text;
    EXPECT_TRUE(game.logged("Planet window: queued 1 Scout", 60s, beforeQueue)) << text;
    ASSERT_TRUE(soundMark(buildTo));
    // The game is heard in play, not only in the menus: the build button's click, with the game running and the
    // lobby's click over, while the music is off and left the menu silent until its first click.
    {
        const std::vector<std::int16_t> samples = heard.samples();
        EXPECT_LT(qvtest::loudestWindow(samples, 0, menuUnclicked), 50) << "the music is off";
        expectClick(samples, buildFrom, buildTo, "the build button in the game");
    }
    EXPECT_TRUE(game.escapeUntilHidden("planet_window")) << text;
    EXPECT_TRUE(game.logged("Planet window: closed", 30s, beforeQueue)) << text;

    // The designer (F2): its frame and strip, then the hull and three parts placed, named and saved.
    const std::optional<qvtest::UiRect> designer = game.keyUntilShown("F2", "designer");
    ASSERT_TRUE(designer) << text;
    qvtest::XwdImage designerShot;
    EXPECT_TRUE(stripShows(*designer, {0xE0, 0x82, 0x3C}, designerShot)) << "the designer's strip";
    for (const char* step : {"designer.hull:Hull", "designer.part:Engine", "designer.cell:1,2",
                             "designer.part:Autocannon", "designer.cell:7,1", "designer.part:Sensors",
                             "designer.cell:4,3", "designer.name"})
        ASSERT_TRUE(game.clickMark(step)) << step << "\n" << text;
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "Test Frigate"}, x.display()));
    ASSERT_TRUE(game.clickMark("designer.save")) << text;
    EXPECT_TRUE(game.escapeUntilHidden("designer")) << text;
    qvtest::XwdImage designerClosed;
    ASSERT_TRUE(stripGone(*designer, {0xE0, 0x82, 0x3C}, designerClosed, why)) << why;
    EXPECT_GT(qvtest::changedAlongEdge(designerClosed, designerShot, *designer), (designer->w + designer->h) * 2)
        << "the designer's frame at its mark";

    // Research (F3): its frame and strip, then a technology other than the current target clicked.
    const size_t beforeResearch = game.readLog().size();
    const std::optional<qvtest::UiRect> research = game.keyUntilShown("F3", "research");
    ASSERT_TRUE(research) << text;
    qvtest::XwdImage researchShot;
    EXPECT_TRUE(stripShows(*research, {0x4C, 0xC8, 0xA0}, researchShot)) << "the research window's strip";
    std::string chosen;
    static const std::regex techMark("UI rect \"research\\.tech:([^\"]+)\": -?\\d+ -?\\d+ \\d+ \\d+\n");
    for (std::sregex_iterator it(text.begin() + long(beforeResearch), text.end(), techMark), end; it != end; ++it)
        if ((*it)[1] != started->research) {
            chosen = (*it)[1];
            break;
        }
    ASSERT_FALSE(chosen.empty()) << "a technology besides the target shows\n" << text;
    ASSERT_TRUE(game.clickMark("research.tech:" + chosen)) << text;
    EXPECT_TRUE(game.escapeUntilHidden("research")) << text;
    qvtest::XwdImage researchClosed;
    ASSERT_TRUE(stripGone(*research, {0x4C, 0xC8, 0xA0}, researchClosed, why)) << why;
    EXPECT_GT(qvtest::changedAlongEdge(researchClosed, researchShot, *research), (research->w + research->h) * 2)
        << "the research window's frame at its mark";

    // Diplomacy (F4): its frame, and its relation badge in one of the relation colours.
    const std::optional<qvtest::UiRect> diplomacy = game.keyUntilShown("F4", "diplomacy");
    ASSERT_TRUE(diplomacy) << text;
    const std::optional<qvtest::UiRect> badge = qvtest::loggedUiRect(text, "diplomacy.relation");
    ASSERT_TRUE(badge && badge->w > 8 && badge->h > 8) << text;
    const auto badgePixels = [&](const qvtest::XwdImage& s) {
        int best = 0;
        for (const qvtest::Rgb c : {qvtest::Rgb{0x80, 0x80, 0x80}, qvtest::Rgb{0x3C, 0xB4, 0x5A},
                                    qvtest::Rgb{0xD2, 0x28, 0x28}, qvtest::Rgb{0x3C, 0x78, 0xDC}}) {
            int n = 0;
            for (int py = badge->y + 2; py < badge->y + badge->h - 2 && py < s.height(); ++py)
                for (int px = badge->x + 2; px < badge->x + badge->w - 2 && px < s.width(); ++px) {
                    const qvtest::Rgb p = s.at(px, py);
                    n += std::abs(p.r - c.r) < 16 && std::abs(p.g - c.g) < 16 && std::abs(p.b - c.b) < 16;
                }
            best = std::max(best, n);
        }
        return best;
    };
    qvtest::XwdImage diplomacyShot;
    EXPECT_TRUE(qvtest::screenUntil(x.display(), home.path().string(), diplomacyShot, [&](const qvtest::XwdImage& s) {
        return badgePixels(s) > (badge->w - 4) * (badge->h - 4) / 2;
    }, 300ms, 60s, why)) << "the relation badge " << why;
    EXPECT_TRUE(game.escapeUntilHidden("diplomacy")) << text;
    qvtest::XwdImage diplomacyClosed;
    ASSERT_TRUE(qvtest::screenUntil(x.display(), home.path().string(), diplomacyClosed, [&](const qvtest::XwdImage& s) {
        return badgePixels(s) < 8;
    }, 300ms, 60s, why)) << why;
    EXPECT_GT(qvtest::changedAlongEdge(diplomacyClosed, diplomacyShot, *diplomacy),
              (diplomacy->w + diplomacy->h) * 2)
        << "the diplomacy window's frame at its mark";

    // The ships around the homeworld boxed from a wider view, and sent to empty space by a right click there (the home
    // scouts have left to explore by then; the frigate stays to defend).
    ASSERT_TRUE(game.moveTo(window.width / 2, window.height / 2));
    ASSERT_TRUE(qvtest::runXdotool({"click", "--repeat", "8", "--delay", "50", "5"}, x.display()));
    const size_t beforeBox = game.readLog().size();
    ASSERT_TRUE(game.dragUntilLogged({{60, 240}, {600, 500}, {window.width - 60, window.height - 184}},
                                     "Selection panel: ", beforeBox))
        << "the box selects the ships\n" << text;
    ASSERT_TRUE(game.clickAt(window.width - 20, window.height - 24, "3"));

    // Paused, so that the ships sent are still under way when the game is saved; saved from the escape menu.
    ASSERT_TRUE(game.clickMark("top_bar.pause"));
    EXPECT_TRUE(game.logged("Top bar: speed Paused", 30s, beforeBox)) << text;
    qvtest::XwdImage beforeSaveWindow;
    ASSERT_TRUE(escapeMenu("save", &beforeSaveWindow)) << text;
    const size_t beforeSave = game.readLog().size();
    // The save window sits at the screen's centre, its name box near its bottom.
    ASSERT_TRUE(drawnAt(beforeSaveWindow, {window.width / 2 - 228, window.height / 2 + 133, 353, 18}))
        << "the save window opens";
    ASSERT_TRUE(game.clickAt(window.width / 2 - 52, window.height / 2 + 142));
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "firstminutes"}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "Return"}, x.display()));
    ASSERT_TRUE(game.logged("State dump: end saved\n", 60s, beforeSave)) << text << program.output();
    ASSERT_TRUE(fs::exists(root() / "Saves/firstminutes.qvs")) << text;
    const std::optional<PlayerState> saved = stateDump(text, "saved", beforeSave);
    ASSERT_TRUE(saved) << text;
    EXPECT_TRUE(saved->hasDesign("Test Frigate")) << text.substr(beforeSave);
    EXPECT_EQ(saved->research, chosen) << text.substr(beforeSave);
    std::set<unsigned> sent;
    for (const auto& [uid, unit] : saved->units)
        if (moveTarget(unit))
            sent.insert(uid);
    EXPECT_FALSE(sent.empty()) << "the boxed ships have their move order\n" << text.substr(beforeSave);

    // Back to the main menu, and the save loaded with Load game: its window lists it first.
    ASSERT_TRUE(escapeMenu("main_menu")) << text;
    ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, screen)) << game.readLog();
    const size_t beforeLoad = game.readLog().size();
    ASSERT_TRUE(game.clickAt(100, menuButtonY(window.height, loadGameRow)));
    const int loadLeft = window.width / 2 - 250, loadTop = window.height / 2 - 200;
    ASSERT_TRUE(drawnAt(screen, {loadLeft + 6, loadTop + 46, 394, 348})) << "the load window opens";
    ASSERT_TRUE(game.clickAt(loadLeft + 60, loadTop + 54)); // the list's first row
    ASSERT_TRUE(game.clickAt(loadLeft + 447, loadTop + 55)); // Load
    ASSERT_TRUE(game.logged("Saves/firstminutes.qvs'...\n", 60s, beforeLoad)) << "Load game loads the save\n" << text;
    ASSERT_TRUE(game.logged("State dump: end started\n", 120s, beforeLoad)) << text;
    const std::optional<PlayerState> loaded = stateDump(text, "started", beforeLoad);
    ASSERT_TRUE(loaded) << text;

    // The loaded game holds what the player did.
    EXPECT_TRUE(loaded->hasDesign("Test Frigate")) << text.substr(beforeLoad);
    EXPECT_EQ(loaded->research, chosen) << text.substr(beforeLoad);
    EXPECT_GT(unsigned(loaded->unitsOf("Scout").size()) + loaded->queuedOf("Scout"), scoutsAtStart)
        << "the queued Scout is built or queued\n" << text.substr(beforeLoad);
    for (unsigned uid : sent) {
        SCOPED_TRACE("ship " + std::to_string(uid));
        ASSERT_TRUE(loaded->units.count(uid) && saved->units.count(uid)) << text.substr(beforeLoad);
        const UnitState& now = loaded->units.at(uid);
        const std::optional<std::array<float, 3>> wanted = moveTarget(saved->units.at(uid)), going = moveTarget(now);
        ASSERT_TRUE(wanted);
        const float dx = now.x - (*wanted)[0], dy = now.y - (*wanted)[1], dz = now.z - (*wanted)[2];
        EXPECT_TRUE((going && *going == *wanted) || dx * dx + dy * dy + dz * dz < 100.f * 100.f)
            << "the move order is kept, or the ship has arrived\n" << text.substr(beforeLoad);
    }

    // The designer in the loaded game offers its hulls and parts again. A second design: the Fusion Drive's button
    // clicked before each of two cells, each engine then drawn on its cell (unlike a free cell), saved, and in the
    // next save.
    const size_t beforeSecondDesign = game.readLog().size();
    const std::optional<qvtest::UiRect> loadedDesigner = game.keyUntilShown("F2", "designer");
    ASSERT_TRUE(loadedDesigner) << text.substr(beforeLoad);
    size_t designerFrom = 0, designerTo = 0; // the load window's click is over
    ASSERT_TRUE(soundMark(designerFrom));
    for (const char* step : {"designer.hull:Hull", "designer.part:Engine", "designer.cell:1,2", "designer.part:Engine",
                             "designer.cell:2,2", "designer.part:Autocannon", "designer.cell:7,1"})
        ASSERT_TRUE(game.clickMark(step, beforeSecondDesign)) << step << "\n" << text.substr(beforeLoad);
    ASSERT_TRUE(soundMark(designerTo));
    // The loaded session has its sounds again: the designer's buttons click.
    expectClick(heard.samples(), designerFrom, designerTo, "the designer in the loaded game");
    const std::optional<qvtest::UiRect> freeCell = game.shown("designer.cell:4,4", 60s, beforeSecondDesign);
    ASSERT_TRUE(freeCell);
    for (const char* engineCell : {"designer.cell:1,2", "designer.cell:2,2"}) {
        const std::optional<qvtest::UiRect> cell = game.shown(engineCell, 60s, beforeSecondDesign);
        ASSERT_TRUE(cell && cell->w == freeCell->w && cell->h == freeCell->h) << engineCell;
        qvtest::XwdImage shot;
        EXPECT_TRUE(qvtest::screenUntil(x.display(), home.path().string(), shot, [&](const qvtest::XwdImage& s) {
            int differing = 0;
            for (int dy = 0; dy < cell->h; ++dy)
                for (int dx = 0; dx < cell->w; ++dx) {
                    const qvtest::Rgb p = s.at(cell->x + dx, cell->y + dy), q = s.at(freeCell->x + dx, freeCell->y + dy);
                    differing += p.r != q.r || p.g != q.g || p.b != q.b;
                }
            return differing > cell->w * cell->h / 8;
        }, 300ms, 60s, why)) << engineCell << " shows its engine " << why;
    }
    ASSERT_TRUE(game.clickMark("designer.name", beforeSecondDesign)) << text.substr(beforeLoad);
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "Second Frigate"}, x.display()));
    ASSERT_TRUE(game.clickMark("designer.save", beforeSecondDesign)) << text.substr(beforeLoad);
    EXPECT_TRUE(game.escapeUntilHidden("designer")) << text.substr(beforeLoad);
    qvtest::XwdImage beforeSecondSaveWindow;
    ASSERT_TRUE(escapeMenu("save", &beforeSecondSaveWindow)) << text.substr(beforeLoad);
    const size_t beforeSecondSave = game.readLog().size();
    ASSERT_TRUE(drawnAt(beforeSecondSaveWindow, {window.width / 2 - 228, window.height / 2 + 133, 353, 18}))
        << "the save window opens again";
    ASSERT_TRUE(game.clickAt(window.width / 2 - 52, window.height / 2 + 142));
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "afterload"}, x.display()));
    ASSERT_TRUE(qvtest::runXdotool({"key", "Return"}, x.display()));
    ASSERT_TRUE(game.logged("State dump: end saved\n", 60s, beforeSecondSave)) << text.substr(beforeLoad);
    const std::optional<PlayerState> savedAgain = stateDump(text, "saved", beforeSecondSave);
    ASSERT_TRUE(savedAgain) << text.substr(beforeLoad);
    EXPECT_TRUE(savedAgain->hasDesign("Second Frigate")) << text.substr(beforeSecondSave);
    EXPECT_TRUE(savedAgain->hasDesign("Test Frigate")) << text.substr(beforeSecondSave);

    ASSERT_TRUE(escapeMenu("quit")) << text;
    const qvtest::ProgramEnd end = program.wait(120s);
    EXPECT_TRUE(end.ended) << program.output();
    EXPECT_EQ(game.readLog().find("Script Exception"), std::string::npos) << text;
}

} // namespace
