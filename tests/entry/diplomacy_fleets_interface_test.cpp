// The diplomacy and fleet windows in a small game against one computer empire. Diplomacy: a proposal gets the
// computer's answer in the window, a declaration of war shows as war, a request for peace ends it, the window opens
// and closes, and a war declared on the player brings it up. Fleets: a fleet formed from one ship, another added,
// the fleet renamed (the table shows the new name; choosing a fleet leaves the name box empty for the new name),
// selected and broken up, and the window opens and closes.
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

}

TEST(DiplomacyInterface, ProposalsGetTheirAnswerAndWarAndPeaceShow)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "diplomacy_window.as"));
    ASSERT_TRUE(run.done) << run.log;
    const std::vector<std::string>& lines = run.lines;
    for (const char* line : {"open true", "chosen true", "unknown clause false", "trade clause true",
                             "proposed Waiting for their answer", "trade answer They accepted our proposal.",
                             "relation after war At war", "peace asked true",
                             "peace answer They accepted our proposal.", "open after close false", "open again true",
                             "open on war true true"})
        EXPECT_TRUE(has(lines, line)) << line << "\n" << run.log;
    EXPECT_FALSE(has(lines, "relation before war At war")) << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

TEST(FleetsInterface, RenameAddAndBreakUpActOnTheFleet)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "fleet_window.as"));
    ASSERT_TRUE(run.done) << run.log;
    const std::vector<std::string>& lines = run.lines;
    for (const char* line : {"open true", "fleets at start 0", "formed true", "chosen true",
                             "typed after choosing ''",
                             "after break-up none none", "row after break-up ''", "open after close false"})
        EXPECT_TRUE(has(lines, line)) << line << "\n" << run.log;
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("row Home Guard|", 0) == 0; });
    ASSERT_NE(row, lines.end()) << "the table shows the new name\n" << run.log;
    EXPECT_EQ(row->substr(row->size() - 2), "|2") << *row;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}
