// End to end: Quick start on a test map draws the star with its corona, the player's homeworld and a ship, and a
// loaded save of that game draws them again; seen in xwd screenshots of a private X server. The camera's save
// record names the homeworld in both saves, and the loaded game follows it at 5 x its radius. On a second map the
// detail that follows the camera shows: a ring and a moon by the homeworld, its settled surface beside a free
// world's empty one, and a far star as an icon. On a third the player's frigates and a computer empire's lone frigate,
// at war from the start, fire on each other in front of the camera: the screens show the slugs in the mass driver's
// colour and the fire of hits and of the burst when the lone frigate dies; once it is gone and its wreck's fire has
// burnt out nothing warm is left on the screen. The log names the destroyed frigate's graphics as they go and has no
// error line about the models, particle systems or effects of the game's own content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <vector>

#include "tests/support/empire_colours.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int markFrame = 240; // the camera has long settled on its view by then

bool isMagenta(const qvtest::Rgb& c) { return c.r > 200 && c.b > 200 && c.g < 60; }
// An empire may draw a colour near the error checker's magenta (fuchsia): its rings and icons are not the error
// texture, whose green stays near 0 where that colour's does not.
bool isEmpireTint(const qvtest::Rgb& c)
{
    static const std::vector<qvtest::Rgb> empires = qvtest::empireColours();
    return std::any_of(empires.begin(), empires.end(),
                       [&](const qvtest::Rgb& e) { return qvtest::tintedBy(c, e, 25); });
}
// The error checker's magenta as lighting shades it.
bool isShadedMagenta(const qvtest::Rgb& c)
{
    return c.r > 60 && c.b > 60 && c.g * 3 < c.r && c.g * 3 < c.b && std::abs(c.r - c.b) < 60;
}
// The hull texture: plain grey plating, dim where only the ambient light reaches it.
bool isGrey(const qvtest::Rgb& c)
{
    return c.r + c.g + c.b >= 60 && std::abs(c.r - c.g) <= 6 && std::abs(c.g - c.b) <= 8;
}
// The temperate world: oceans and land, blue or green above red.
bool isWorld(const qvtest::Rgb& c) { return (c.b > c.r + 4 || c.g > c.r + 4) && c.r + c.g + c.b > 6; }
// The orange star and its corona.
bool isStarLight(const qvtest::Rgb& c) { return c.r > 120 && c.r > c.g + 40 && c.g > c.b; }

struct Findings {
    int magenta = 0;
    int starLight = 0;
    int dimStarLight = 0; // the corona's fading glow, dimmer than the sphere
};

Findings survey(const qvtest::XwdImage& image)
{
    Findings f;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const qvtest::Rgb c = image.at(x, y);
            f.magenta += isMagenta(c) && !isEmpireTint(c);
            f.starLight += isStarLight(c);
            f.dimStarLight += c.r > 30 && c.r < 200 && c.r > c.g + 10 && c.g >= c.b;
        }
    return f;
}

// The camera record's last fields, found by the standard view's wanted angles and the normal modes before them.
struct CameraRecord {
    float distance = -1;
    uint32_t followed = 0;
};

CameraRecord cameraRecordOf(const std::string& save)
{
    const float yaw = -90, pitch = -50;
    const int32_t normal = 1;
    std::string pattern;
    for (const void* field : {static_cast<const void*>(&yaw), static_cast<const void*>(&pitch),
                              static_cast<const void*>(&normal), static_cast<const void*>(&normal)})
        pattern.append(static_cast<const char*>(field), 4);
    CameraRecord record;
    const size_t at = save.find(pattern);
    EXPECT_NE(at, std::string::npos) << "no camera record with the standard view";
    EXPECT_EQ(save.find(pattern, at + 1), std::string::npos) << "two places look like the camera record";
    if (at == std::string::npos || at + 28 > save.size())
        return record;
    std::memcpy(&record.distance, save.data() + at + 16, 4);
    std::memcpy(&record.followed, save.data() + at + 24, 4);
    return record;
}

// The pixels checked are the meshes': the icons that far objects show over them are off.
constexpr const char* noIcons = "[Graphics]\niShipIcons=5\niStationIcons=5\niPlanetIcons=5\n";

class GalaxyViewProgram : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }

    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        const fs::path mod = root() / "Mods/testmaps";
        fs::create_directories(mod / "Maps");
        qvtest::writeFileBytes(mod / "modinfo.txt", "Name: Test maps\n");
        for (const char* map : {"galaxy_view.as", "detail_view.as", "battle.as"})
            fs::copy_file(fs::path(QV_RENDER_MAPS_DIR) / map, mod / "Maps" / map);
        // An autosave every 0.3 s of play, for the second run to load.
        qvtest::writeFileBytes(root() / "config.cfg", "[General]\nfAutosaveInterval=0.005\n" + std::string(noIcons));
    }

    // Runs the program to the marked frame, takes the screen, and lets it end.
    qvtest::XwdImage screenOf(std::vector<std::string> arguments, std::string& log, bool holdTextures = false)
    {
        arguments.insert(arguments.end(), {"+mod", "testmaps", "-verbose"});
        auto environment = qvtest::homeEnvironment(home.path(), x.display(), std::to_string(markFrame + 60));
        environment["QUORVANE_TEST_MARK_FRAME"] = std::to_string(markFrame);
        if (holdTextures)
            environment["QUORVANE_TEST_HOLD_TEXTURES"] = "1";
        qvtest::RunningProgram program(arguments, environment);
        const bool marked = qvtest::waitUntil(
            [&] { return program.standardOutput().find("Test frame mark") != std::string::npos; }, 180s);
        std::string why;
        qvtest::XwdImage image = marked ? qvtest::captureScreen(x.display(), home.path().string(), why)
                                        : qvtest::XwdImage();
        if (marked)
            window = x.waitForWindow("Quorvane", 10s);
        const qvtest::ProgramEnd end = program.wait(120s);
        log = qvtest::readFileBytes(root() / "log.txt");
        EXPECT_TRUE(marked) << program.output() << log;
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();
        EXPECT_FALSE(image.empty() && marked) << why;
        return image;
    }

    // The view looks down on the homeworld at its centre, the frigate between it and the camera.
    void expectGalaxyDrawn(const qvtest::XwdImage& image, const std::string& log)
    {
        ASSERT_FALSE(image.empty());
        ASSERT_NE(window.id, 0u);
        // Without a window manager the window stands at the screen's top left.
        const int cx = window.width / 2, cy = window.height / 2;
        int hull = 0, world = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                hull += isGrey(image.at(cx + dx, cy + dy));
        for (int angle = 0; angle < 16; ++angle) {
            const double a = angle * 3.14159265 / 8;
            world += isWorld(image.at(cx + int(40 * std::cos(a)), cy + int(40 * std::sin(a))));
        }
        const Findings f = survey(image);
        EXPECT_GE(hull, 5) << "no hull where the frigate projects";
        EXPECT_GE(world, 8) << "no planet texture around the centre";
        EXPECT_GT(f.starLight, 50) << "no star";
        EXPECT_GT(f.dimStarLight, 50) << "no corona";
        EXPECT_EQ(f.magenta, 0) << "the error texture shows";
        for (const char* code : {" error M0", " error Md0", " warning Md0"})
            EXPECT_EQ(log.find(code), std::string::npos) << log;
    }

    std::string logText() const { return qvtest::readFileBytes(root() / "log.txt"); }

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
};

TEST_F(GalaxyViewProgram, QuickStartDrawsTheSystemAndItsSaveDrawsItAgain)
{
    std::string log;
    const qvtest::XwdImage started = screenOf({"-quickstart", "+map", "galaxy_view"}, log);
    std::smatch made;
    ASSERT_TRUE(std::regex_search(log, made, std::regex("galaxy view map made, homeworld (\\d+) of radius ([0-9.]+)")))
        << log;
    const uint32_t homeworld = uint32_t(std::stoul(made[1]));
    const float radius = std::stof(made[2]);
    expectGalaxyDrawn(started, log);
    const fs::path autosave = root() / "Mods/testmaps/Saves/autosave.qvs";
    ASSERT_TRUE(fs::exists(autosave)) << log;
    const CameraRecord first = cameraRecordOf(qvtest::readFileBytes(autosave));
    EXPECT_EQ(first.followed, homeworld) << "the new game's camera follows the homeworld";
    EXPECT_FLOAT_EQ(first.distance, 600);
    fs::rename(autosave, autosave.parent_path() / "autosave_first.qvs");

    const qvtest::XwdImage loaded = screenOf({"+load_game", "autosave_first"}, log);
    ASSERT_NE(log.find("Save game loaded\n"), std::string::npos) << log;
    expectGalaxyDrawn(loaded, log);
    ASSERT_TRUE(fs::exists(autosave)) << "the loaded game saved again";
    const CameraRecord second = cameraRecordOf(qvtest::readFileBytes(autosave));
    EXPECT_EQ(second.followed, homeworld) << "the loaded camera follows the homeworld";
    EXPECT_FLOAT_EQ(second.distance, 5 * radius) << "followed far, at 5 x its radius";
}

// Without shaders the materials take their plain branches; with them every shader compiles on Mesa and the planet
// and star are drawn by them. With deferred textures the homeworld's large picture streams in on the loader thread
// and reaches the planet's node; the session's end counts the files it queued. While the loader is held, the
// deferred layers show the error checker where the homeworld is, and only there.
TEST_F(GalaxyViewProgram, ShaderQualitiesAndDeferredTexturesShowNoErrorTexture)
{
    const struct {
        const char* quality;
        bool deferred;
        bool held;
    } runs[] = {{"Disabled", false, false}, {"High", false, false}, {"High", true, false}, {"High", true, true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << run.quality << (run.deferred ? " with deferred textures" : "")
                                        << (run.held ? ", held" : ""));
        qvtest::writeFileBytes(root() / "config.cfg", std::string(noIcons) + "sShaderQuality=" + run.quality +
                                                          "\n[Experimental]\nbDeferredTextures=" +
                                                          (run.deferred ? "true" : "false") + "\n");
        std::string log;
        const qvtest::XwdImage image = screenOf({"-quickstart", "+map", "galaxy_view"}, log, run.held);
        std::smatch queued;
        ASSERT_TRUE(std::regex_search(log, queued, std::regex("(\\d+) queued textures"))) << log;
        EXPECT_EQ(std::stoi(queued[1]) > 0, run.deferred) << "only deferred textures are queued";
        EXPECT_NE(log.find("Loading shader descriptor file: "), std::string::npos) << log;
        EXPECT_EQ(log.find(" Sd0"), std::string::npos) << log;
        EXPECT_EQ(log.find("Unable to locate shader constant"), std::string::npos) << log;
        if (!run.held) {
            expectGalaxyDrawn(image, log);
            continue;
        }
        ASSERT_FALSE(image.empty());
        const int cx = window.width / 2, cy = window.height / 2;
        int onPlanet = 0, elsewhere = 0;
        for (int py = 0; py < image.height(); ++py)
            for (int px = 0; px < image.width(); ++px)
                if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= 120 * 120)
                    onPlanet += isShadedMagenta(image.at(px, py));
                else
                    elsewhere += isMagenta(image.at(px, py));
        EXPECT_GE(onPlanet, 50) << "no checker where the waiting homeworld is";
        EXPECT_EQ(elsewhere, 0) << "the checker shows beyond the homeworld";
        EXPECT_GT(survey(image).starLight, 50) << "the star's own textures load at once";
    }
}

// The mass driver's slugs (#ffc060) and, with them, any orange-yellow glow: red above green above blue.
bool isSlug(const qvtest::Rgb& c) { return c.r > 200 && c.g > 150 && c.g < 220 && c.b < 130; }
// Fire, sparks and slugs: warm colours bright enough that nothing else on this starless map has them.
bool isWarm(const qvtest::Rgb& c) { return c.r > 150 && c.r > c.g + 15 && c.g > c.b + 20; }

struct BattleScreen {
    int slugs = 0, warm = 0;
    bool afterDeath = false; // the log already named a destroyed frigate before it was taken
};

// Below the windows along the top of the screen (the planet list and the resources), where the battle is.
BattleScreen surveyBattle(const qvtest::XwdImage& image)
{
    BattleScreen s;
    for (int y = 230; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const qvtest::Rgb c = image.at(x, y);
            s.slugs += isSlug(c);
            s.warm += isWarm(c);
        }
    return s;
}

const char* const frigateGone = "Deleting graphics object for 'Frigate";

// The screens as failure messages show them: slug and warm pixels, with a mark for those after the death.
std::string describe(const std::vector<BattleScreen>& screens)
{
    std::string text;
    for (const BattleScreen& s : screens)
        text += std::to_string(s.slugs) + "/" + std::to_string(s.warm) + (s.afterDeath ? "+ " : " ");
    return text;
}

// The fight runs at a tenth of the normal speed: a slug in flight and a burst stay on the screen for seconds, and a
// loaded machine, which draws few frames and takes its screens slowly, still takes many while the ships fight.
// Screens are taken until the wreck has burnt out (two clear screens after the death) or a deadline passes; then the
// window is closed.
TEST_F(GalaxyViewProgram, ShipsAtWarFireAndTheDestroyedOneBurstsThenClears)
{
    qvtest::writeFileBytes(root() / "config.cfg", ""); // no autosaves during the fight
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "AI_COUNT=1";
    environment["QUORVANE_TEST_GAME_SPEED"] = "0.1";
    qvtest::RunningProgram program({"-quickstart", "+map", "battle", "+mod", "testmaps", "-verbose", "-debuginfo"},
        environment);
    ASSERT_TRUE(qvtest::waitUntil([&] { return logText().find("Game loop start") != std::string::npos; }, 180s))
        << program.output() << logText();
    window = x.waitForWindow("Quorvane", 30s);
    ASSERT_NE(window.id, 0u) << program.output();

    std::vector<BattleScreen> screens;
    const auto deadline = std::chrono::steady_clock::now() + 200s;
    bool cleared = false;
    while (!cleared && std::chrono::steady_clock::now() < deadline) {
        const bool afterDeath = logText().find(frigateGone) != std::string::npos;
        std::string why;
        const qvtest::XwdImage image = qvtest::captureScreen(x.display(), home.path().string(), why);
        ASSERT_FALSE(image.empty()) << why;
        BattleScreen s = surveyBattle(image);
        s.afterDeath = afterDeath;
        cleared = s.afterDeath && s.warm == 0 && !screens.empty() && screens.back().afterDeath &&
                  screens.back().warm == 0;
        screens.push_back(s);
    }
    x.closeWindow(window);
    const qvtest::ProgramEnd end = program.wait(120s);
    const std::string text = logText();
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();

    int slugScreens = 0, warmScreens = 0;
    for (const BattleScreen& s : screens) {
        slugScreens += s.slugs > 0;
        warmScreens += s.warm > 0;
    }
    EXPECT_GT(slugScreens, 0) << "no slug of the mass driver's colour: " << describe(screens);
    EXPECT_GT(warmScreens, 1) << "no fire of hits and bursts on the screens: " << describe(screens);
    EXPECT_NE(text.find(frigateGone), std::string::npos) << "no frigate was destroyed\n" << text;
    EXPECT_TRUE(cleared) << "the screen never cleared of fire after the death: " << describe(screens);
    std::smatch problem;
    EXPECT_FALSE(std::regex_search(text, problem, std::regex("(error|warning) (Md|PS|SB|P|FX|Er)0\\d\\d")))
        << problem.str() << "\n" << text;
}

// Pixels within `radius` of (x, y) that pass `test`.
template <class Test>
int countInDisc(const qvtest::XwdImage& image, int x, int y, int radius, Test test)
{
    int n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            n += dx * dx + dy * dy <= radius * radius && test(image.at(x + dx, y + dy));
    return n;
}

// The colonised surface's settlements: tan patches, red well above blue.
bool isSettlement(const qvtest::Rgb& c) { return c.r > c.g + 15 && c.r > c.b + 40 && c.r > 80; }
// The ring's dusty grey.
bool isRingDust(const qvtest::Rgb& c)
{
    return c.r >= 30 && c.r <= 110 && std::abs(c.r - c.g) <= 12 && c.r >= c.b && c.r - c.b <= 20;
}
// The moon, lit by the orange star: warm, unlike the ring's grey.
bool isLitMoon(const qvtest::Rgb& c) { return c.r > c.b + 30 && c.r > 50 && c.g < c.r - 10; }
bool isGreenStar(const qvtest::Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; }

// The homeworld (radius 60, 600 units away) spans about 88 pixels around the centre; its ring lies beyond, the moon
// circles 120 units out, the free world stands 232 pixels up the screen and the far star 255 to the left.
TEST_F(GalaxyViewProgram, DetailShowsRingMoonSettledSurfaceAndAFarStarIcon)
{
    std::string log;
    const qvtest::XwdImage image = screenOf({"-quickstart", "+map", "detail_view"}, log);
    ASSERT_FALSE(image.empty());
    ASSERT_NE(log.find("detail map made"), std::string::npos) << log;
    const int cx = window.width / 2, cy = window.height / 2;
    EXPECT_GT(countInDisc(image, cx, cy, 75, isSettlement), 100) << "the homeworld shows no settlements";
    EXPECT_EQ(countInDisc(image, cx - 2, cy - 232, 38, isSettlement), 0) << "the free world shows settlements";
    EXPECT_GT(countInDisc(image, cx - 2, cy - 232, 38, isWorld), 1000) << "no free world";
    int ring = 0;
    for (int k = 0; k < 16; ++k) {
        const double a = k * 3.14159265 / 8;
        ring += isRingDust(image.at(cx + int(160 * std::cos(a)), cy + int(125 * std::sin(a))));
    }
    EXPECT_GE(ring, 10) << "no ring around the homeworld (the moon may hide a point or two)";
    int moon = 0;
    for (int py = cy - 240; py < cy + 240; ++py)
        for (int px = cx - 240; px < cx + 240; ++px) {
            const double d = std::hypot(px - cx, (py - cy) * 1.3);
            moon += d > 115 && d < 235 && isLitMoon(image.at(px, py));
        }
    EXPECT_GT(moon, 100) << "no moon beside the homeworld";
    EXPECT_GE(countInDisc(image, cx - 255, cy - 1, 15, isGreenStar), 5) << "no icon of the far green star";
    EXPECT_EQ(countInDisc(image, cx - 255, cy - 1, 15, isGreenStar), countInDisc(image, cx - 255, cy - 1, 6, isGreenStar))
        << "the far star is more than a small icon";
    EXPECT_EQ(survey(image).magenta, 0) << "the error texture shows";
}

} // namespace
