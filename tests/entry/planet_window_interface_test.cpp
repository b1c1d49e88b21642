// The planet window in a small game, driven by a probe module: it opens for what it can show and refuses the rest,
// and what its buttons do reaches the planet's own build queue, structures and governor.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/entry/interface_probe.h"

namespace {

bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(PlanetWindowInterface, OpensForWhatItCanShowAndRefusesTheRestWithoutAScriptException)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "planet_window_kinds.as"));
    ASSERT_TRUE(run.done) << run.log;
    struct Case {
        const char* kind;
        const char* shown;
    };
    // A ship shows only when it builds ships in a bay: the starting ships do not.
    for (const Case& c : {Case{"own planet", "yes"}, Case{"foreign planet", "yes"}, Case{"own ship", "no"},
                          Case{"star", "no"}}) {
        EXPECT_TRUE(has(run.lines, std::string(c.kind) + " shown " + c.shown)) << c.kind << "\n" << run.log;
        EXPECT_TRUE(has(run.lines, std::string(c.kind) + " closed yes")) << c.kind;
    }
    EXPECT_NE(run.log.find("has no build queue"), std::string::npos) << "the refusal is logged";
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

TEST(PlanetWindowInterface, QueuesMovesRemovesRepeatsPausesAndBuildsOnThePlanet)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "planet_window_queue.as"));
    ASSERT_TRUE(run.done) << run.log;
    const std::vector<std::string> expected = {
        "paused yes",
        "may build something",
        "queued: [Scout] [Scout] [Frigate]",
        "window lines 3",
        "moved up: [Scout] [Frigate] [Scout]",
        "removed first: [Frigate] [Scout]",
        "repeat yes",
        "repeat no",
        "paused no",
        "structure queued: [Farm]",
    };
    for (const std::string& line : expected)
        EXPECT_TRUE(has(run.lines, line)) << line << "\n" << testing::PrintToString(run.lines);
    // The first structure comes off the planet.
    std::vector<int> structures;
    for (const std::string& line : run.lines)
        if (line.rfind("structures ", 0) == 0)
            structures.push_back(std::stoi(line.substr(11)));
    ASSERT_EQ(structures.size(), 2u) << testing::PrintToString(run.lines);
    EXPECT_GT(structures[0], 0);
    EXPECT_EQ(structures[1], structures[0] - 1);
    EXPECT_TRUE(has(run.lines, "governor industry on")) << testing::PrintToString(run.lines);
    EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(),
                            [](const std::string& l) { return l.rfind("window first line Farm", 0) == 0; }))
        << "the window lists the planet's queue: " << testing::PrintToString(run.lines);
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

TEST(PlanetWindowInterface, MultiBuildAsksHowManyAndQueuesThemWhereTheChoiceSays)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "planet_window_multi.as"));
    ASSERT_TRUE(run.done) << run.log;
    // The home system has one planet of the player: every Frigate goes there.
    for (const char* line : {"at: [Scout] [Scout] [Scout]", "in system: [Frigate] [Frigate]",
                             "structures: [Farm] [Farm]", "foreign queue grew no", "docked windows opened"})
        EXPECT_TRUE(has(run.lines, line)) << line << "\n" << testing::PrintToString(run.lines);
    EXPECT_NE(run.log.find("is not ours to build on"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Planet window: no docked ships to manage"), std::string::npos) << "a foreign planet";
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

}
