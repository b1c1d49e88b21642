// An interface module that does not build, or whose start raises, costs the player that part of the interface only:
// the other windows work, and the opened console names the file and line where the script broke.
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

TEST(InterfaceFaults, ABrokenModuleIsNamedAndTheRestOfTheInterfaceWorks)
{
    const struct {
        const char* fixture;   // in tests/entry/probes/faults/
        const char* inMod;     // where the test mod puts it
        const char* reported;  // what the console's newest line names
    } cases[] = {
        {"top_bar.as", "Game Data/gui/top_bar.as", "top_bar.as line 3: "},
        {"raising_window.as", "Game Data/gui/raising_window.as", "raising_window.as line 5: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        qvtest::ProbeGame game;
        game.modFiles = {{c.inMod, qvtest::probeFile("entry", std::string("faults/") + c.fixture)}};
        const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "interface_faults.as"), game);
        ASSERT_TRUE(run.done) << run.log;
        EXPECT_TRUE(has(run.lines, "fleets open true")) << run.log;
        EXPECT_TRUE(has(run.lines, "fleets closed true")) << run.log;
        const size_t report = run.log.find("Interface script error at ");
        ASSERT_NE(report, std::string::npos) << "the player is told\n" << run.log;
        const std::string line = run.log.substr(report, run.log.find('\n', report) - report);
        EXPECT_NE(line.find(c.reported), std::string::npos) << line;
        EXPECT_EQ(run.log.find("Interface script error at ", report + 1), std::string::npos)
            << "told once, not every frame\n" << run.log;
    }
}

}
