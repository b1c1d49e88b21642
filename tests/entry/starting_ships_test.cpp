// The ships an empire starts a game with go about their designs' default orders from the start, as the ships it
// builds later do: the scouts leave to explore, the colony ship settles a world, the frigate defends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/entry/interface_probe.h"

TEST(StartingShips, GoAboutTheirDesignsDefaultOrders)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "starting_ships.as"));
    ASSERT_TRUE(run.done) << run.log;
    // The map's starting fleet: two scouts, a colony ship and a frigate.
    for (const char* expected : {"scouts left 2 of 2", "colony settled true", "frigate defends true"})
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), expected), run.lines.end())
            << expected << "\n" << testing::PrintToString(run.lines) << "\n" << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}
