// The keys of the game's windows and the game menu, in a small game against one computer empire: each window's key
// opens its window and closes it again (the home system window too, so that a closed one comes back), and the game
// menu shows its title and holds the game still while it is open.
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

TEST(GameWindowsInterface, EachWindowKeyOpensAndClosesItsWindow)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "window_keys.as"));
    ASSERT_TRUE(run.done) << run.log;
    const struct {
        const char* key;
        bool start, first, second;
    } cases[] = {
        {"F2", false, true, false}, {"F3", false, true, false}, {"F4", false, true, false},
        {"F5", false, true, false}, {"F6", true, false, true}, // the home system window starts open
    };
    const auto state = [](bool open) { return std::string(open ? " true" : " false"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string key = c.key;
        EXPECT_TRUE(has(run.lines, key + " start" + state(c.start))) << run.log;
        EXPECT_TRUE(has(run.lines, key + " first" + state(c.first))) << run.log;
        EXPECT_TRUE(has(run.lines, key + " release" + state(c.first))) << "a release changes nothing\n" << run.log;
        EXPECT_TRUE(has(run.lines, key + " second" + state(c.second))) << run.log;
    }
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

TEST(GameWindowsInterface, TheGameMenuIsTitledAndHoldsTheGameStill)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "escape_menu.as"));
    ASSERT_TRUE(run.done) << run.log;
    for (const char* line : {"title 'Game menu'", "title on the next frame 'Game menu'", "speed in menu 0",
                             "speed after menu 2", "paused before, after menu 0", "resumed 2"})
        EXPECT_TRUE(has(run.lines, line)) << line << "\n" << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

}
