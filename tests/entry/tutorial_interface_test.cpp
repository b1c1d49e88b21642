// The tutorial's steps in a small game of its own map, driven by a probe module through what the windows' buttons
// do: the steps pass in order, a step done early passes at once when its turn comes, and each passing is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/entry/interface_probe.h"

namespace {

TEST(TutorialInterface, StepsPassInOrderAndOneDoneEarlyPassesAsSoonAsItsTurnComes)
{
    const std::filesystem::path mod = std::filesystem::path(QV_SOURCE_DIR) / "Mods" / "Tutorials";
    qvtest::ProbeGame game;
    game.map = "tutorial";
    game.modFiles = {{"Maps/tutorial.as", mod / "Maps/tutorial.as"},
                     {"Game Data/gui/tutorial.as", mod / "Game Data/gui/tutorial.as"},
                     {"Locales/english.txt", mod / "Locales/english.txt"}};
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "tutorial_steps.as"), game);
    ASSERT_TRUE(run.done) << run.log;
    // What the tutorial shows after each action (0 is the first step): a Scout queued before the homeworld was
    // selected waits for the window to open; research picked early waits for the scouts and the design.
    const std::vector<std::string> expected = {
        "start 0",           "queued early 0",   "selected 1", "window opened 3", "research picked early 3",
        "scouts sent 4",     "design saved yes", "designed 6",      "done",
    };
    EXPECT_EQ(run.lines, expected) << run.log;
    const std::vector<std::string> passed = {"select_homeworld", "open_planet_window", "queue_scout", "send_scouts",
                                             "design_ship", "pick_research"};
    size_t at = 0;
    for (size_t i = 0; i < passed.size(); ++i) {
        const std::string line = "Tutorial: step " + std::to_string(i + 1) + " " + passed[i] + " done\n";
        const size_t found = run.log.find(line);
        EXPECT_NE(found, std::string::npos) << line << run.log;
        EXPECT_GE(found, at) << "in order: " << line;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_EQ(run.log.find("Tutorial: step 7"), std::string::npos) << "no planet was settled\n" << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

}
