// The fleet window in a small game: a fleet formed from one ship, another added, the fleet renamed (the table
// shows the new name), selected and broken up, and the window opens and closes.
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

TEST(FleetsInterface, RenameAddAndBreakUpActOnTheFleet)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "fleet_window.as"));
    ASSERT_TRUE(run.done) << run.log;
    const std::vector<std::string>& lines = run.lines;
    for (const char* line : {"open true", "fleets at start 0", "formed true", "chosen true",
                             "after break-up none none", "row after break-up ''", "open after close false"})
        EXPECT_TRUE(has(lines, line)) << line << "\n" << run.log;
    const auto row = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.rfind("row Home Guard|", 0) == 0; });
    ASSERT_NE(row, lines.end()) << "the table shows the new name\n" << run.log;
    EXPECT_EQ(row->substr(row->size() - 2), "|2") << *row;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}
