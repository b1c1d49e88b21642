// End to end: Quick start on a test map draws the star with its corona, the player's homeworld and a ship, and a
// loaded save of that game draws them again; seen in xwd screenshots of a private X server. The camera's save
// record names the homeworld in both saves, and the loaded game follows it at 5 x its radius.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <filesystem>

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
            f.magenta += isMagenta(c);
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
        fs::copy_file(fs::path(QV_RENDER_MAPS_DIR) / "galaxy_view.as", mod / "Maps/galaxy_view.as");
        // An autosave every 0.3 s of play, for the second run to load.
        qvtest::writeFileBytes(root() / "config.cfg", "[General]\nfAutosaveInterval=0.005\n" + std::string(noIcons));
    }

    // Runs the program to the marked frame, takes the screen, and lets it end.
    qvtest::XwdImage screenOf(std::vector<std::string> arguments, std::string& log)
    {
        arguments.insert(arguments.end(), {"+mod", "testmaps", "-verbose"});
        auto environment = qvtest::homeEnvironment(home.path(), x.display(), std::to_string(markFrame + 60));
        environment["QUORVANE_TEST_MARK_FRAME"] = std::to_string(markFrame);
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
// and reaches the planet's node; the session's end counts the files it queued.
TEST_F(GalaxyViewProgram, ShaderQualitiesAndDeferredTexturesShowNoErrorTexture)
{
    const struct {
        const char* quality;
        bool deferred;
    } runs[] = {{"Disabled", false}, {"High", false}, {"High", true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(testing::Message() << run.quality << (run.deferred ? " with deferred textures" : ""));
        qvtest::writeFileBytes(root() / "config.cfg", std::string(noIcons) + "sShaderQuality=" + run.quality +
                                                          "\n[Experimental]\nbDeferredTextures=" +
                                                          (run.deferred ? "true" : "false") + "\n");
        std::string log;
        const qvtest::XwdImage image = screenOf({"-quickstart", "+map", "galaxy_view"}, log);
        expectGalaxyDrawn(image, log);
        EXPECT_NE(log.find("Loading shader descriptor file: "), std::string::npos) << log;
        EXPECT_EQ(log.find(" Sd0"), std::string::npos) << log;
        EXPECT_EQ(log.find("Unable to locate shader constant"), std::string::npos) << log;
        std::smatch queued;
        ASSERT_TRUE(std::regex_search(log, queued, std::regex("(\\d+) queued textures"))) << log;
        EXPECT_EQ(std::stoi(queued[1]) > 0, run.deferred) << "only deferred textures are queued";
    }
}

} // namespace
