// The probe game that interface tests drive their windows in: it starts with a player empire, runs the probe
// module's tick and ends when the probe is done.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/entry/interface_probe.h"

TEST(InterfaceProbe, TheProbeTicksInAGameWithAPlayerEmpire)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "player_game.as"));
    ASSERT_TRUE(run.done) << run.log;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front().rfind("player ", 0), 0u) << run.lines.front();
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "systems 20"), run.lines.end()) << run.log;
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "planets 1"), run.lines.end()) << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}
