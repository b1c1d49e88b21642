// End to end: on the battle test map the player's frigates and a computer empire's lone frigate, at war from the
// start, fire on each other in front of the camera. Screenshots of a private X server show the slugs in the mass
// driver's colour and the fire of hits and of the burst when the lone frigate dies; once it is gone and its wreck's
// fire has burnt out nothing warm is left on the screen. The log names the destroyed frigate's graphics as they go
// and has no error line about the models, particle systems or effects of the game's own content.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The mass driver's slugs (#ffc060) and, with them, any orange-yellow glow: red above green above blue.
bool isSlug(const qvtest::Rgb& c) { return c.r > 200 && c.g > 150 && c.g < 220 && c.b < 130; }
// Fire, sparks and slugs: warm colours bright enough that nothing else on this starless map has them.
bool isWarm(const qvtest::Rgb& c) { return c.r > 150 && c.r > c.g + 15 && c.g > c.b + 20; }

struct Screen {
    int slugs = 0, warm = 0;
    bool afterDeath = false; // the log already named a destroyed frigate when it was taken
};

// Below the windows along the top of the screen (the planet list and the resources), where the battle is.
Screen survey(const qvtest::XwdImage& image)
{
    Screen s;
    for (int y = 230; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const qvtest::Rgb c = image.at(x, y);
            s.slugs += isSlug(c);
            s.warm += isWarm(c);
        }
    return s;
}

class BattleProgram : public testing::Test {
protected:
    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }

    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        const fs::path mod = root() / "Mods/testmaps";
        fs::create_directories(mod / "Maps");
        qvtest::writeFileBytes(mod / "modinfo.txt", "Name: Test maps\n");
        fs::copy_file(fs::path(QV_RENDER_MAPS_DIR) / "battle.as", mod / "Maps/battle.as");
    }

    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }

    qvtest::TempHome home;
    qvtest::XServer x;
};

const char* const frigateGone = "Deleting graphics object for 'Frigate";

TEST_F(BattleProgram, ShipsAtWarFireAndTheDestroyedOneBurstsThenClears)
{
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_GAME_SETTINGS"] = "AI_COUNT=1";
    environment["QUORVANE_TEST_GAME_SECONDS"] = "40";
    qvtest::RunningProgram program({"-quickstart", "+map", "battle", "+mod", "testmaps", "-verbose", "-debuginfo"},
        environment);
    ASSERT_TRUE(qvtest::waitUntil([&] { return log().find("Game loop start") != std::string::npos; }, 180s))
        << program.output() << log();

    // Screens until the program ends, or until the wreck has burnt out: a clear screen after the death.
    std::vector<Screen> screens;
    const auto deadline = std::chrono::steady_clock::now() + 240s;
    bool cleared = false;
    while (!cleared && std::chrono::steady_clock::now() < deadline) {
        const std::string before = log();
        if (before.find("Game summary: ") != std::string::npos)
            break;
        std::string why;
        const qvtest::XwdImage image = qvtest::captureScreen(x.display(), home.path().string(), why);
        if (image.empty())
            continue; // the window may be closing
        Screen s = survey(image);
        s.afterDeath = before.find(frigateGone) != std::string::npos;
        cleared = s.afterDeath && s.warm == 0 && screens.size() > 1 && screens.back().afterDeath &&
                  screens.back().warm == 0;
        screens.push_back(s);
    }
    const qvtest::ProgramEnd end = program.wait(120s);
    const std::string text = log();
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output();

    int slugScreens = 0, warmScreens = 0;
    for (const Screen& s : screens) {
        slugScreens += s.slugs > 0;
        warmScreens += s.warm > 0;
    }
    EXPECT_GT(slugScreens, 0) << "no slug of the mass driver's colour on " << screens.size() << " screens";
    EXPECT_GT(warmScreens, 1) << "no fire of hits and bursts on the screens";
    EXPECT_NE(text.find(frigateGone), std::string::npos) << "no frigate was destroyed\n" << text;
    EXPECT_TRUE(cleared) << "the screen never cleared of fire after the death";
    std::smatch problem;
    EXPECT_FALSE(std::regex_search(text, problem, std::regex("(error|warning) (Md|PS|SB|P|FX|Er)0\\d\\d")))
        << problem.str() << "\n" << text;
}

} // namespace
