// The designer shows a design's default orders and lets the player switch them off and on: the design saved keeps
// only the orders left on, and opened again it shows the ones switched off.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/entry/interface_probe.h"

TEST(DesignerOrders, SwitchedOffOrdersAreLeftOutOfTheSavedDesign)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "designer_orders.as"));
    ASSERT_TRUE(run.done) << run.log;
    for (const char* expected : {"opened scout true", "scout [AutoExplore:false:true on, AutoDock on]",
                                 "toggled true", "toggled unknown false",
                                 "after toggling [AutoExplore:false:true on, AutoDock off]", "saved true",
                                 "saved orders explore", "opened quiet true",
                                 "quiet [AutoExplore:false:true on, AutoDock off]", "revised true",
                                 "revision orders explore,dock", "scout orders explore,dock"})
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), expected), run.lines.end())
            << expected << "\n" << testing::PrintToString(run.lines) << "\n" << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}
