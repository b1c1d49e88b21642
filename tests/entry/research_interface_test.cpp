// The research window in a small game: the target chosen in it is the one the research web reports, the window
// shows it, and a newly seen technology is told in the empire's message log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/entry/interface_probe.h"

TEST(ResearchWindow, TheChosenTargetIsTheOneTheWebReports)
{
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "research_probe.as"));
    ASSERT_TRUE(run.done) << run.log;
    const auto& l = run.lines;
    const auto has = [&](const std::string& line) { return std::find(l.begin(), l.end(), line) != l.end(); };
    EXPECT_TRUE(has("open true")) << run.log;
    EXPECT_TRUE(has("node shows level true")) << run.log;
    EXPECT_TRUE(has("chose true")) << run.log;
    EXPECT_TRUE(has("hidden chosen false")) << run.log;
    EXPECT_TRUE(has("web target is the chosen one true")) << run.log;
    const auto name = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("chosen name ", 0) == 0; });
    ASSERT_NE(name, l.end()) << run.log;
    const std::string chosenName = name->substr(12);
    EXPECT_TRUE(has("window target Research target: " + chosenName)) << run.log;
    EXPECT_TRUE(has("last message New technology in sight: " + chosenName)) << run.log;
    EXPECT_TRUE(has("open after closing false")) << run.log;
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}
