// The message log in a small game, driven by a probe module, with a server module that posts known messages: newest
// first, narrowed by category, empire names shown literally, and a window link that opens the window it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/entry/interface_probe.h"

namespace {

TEST(MessageLogInterface, ShowsNewestFirstFiltersByCategoryEscapesNamesAndFollowsWindowLinks)
{
    qvtest::ProbeGame game;
    game.modFiles = {{"Game Data/scripts/server/message_poster.as", qvtest::probeFile("entry", "message_poster.as")}};
    const qvtest::ProbeRun run = qvtest::runInterfaceProbe(qvtest::probeFile("entry", "message_log.as"), game);
    ASSERT_TRUE(run.done) << run.log;
    const std::vector<std::string> expected = {
        "newest first yes",
        "name escaped yes",
        "all: alpha yes beta yes gamma yes",
        "build: alpha yes beta no gamma yes",
        "research: alpha no beta yes gamma no",
        "all again: alpha yes beta yes gamma yes",
        "link opened the planet window yes",
    };
    for (const std::string& line : expected)
        EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), line), run.lines.end())
            << line << "\n" << testing::PrintToString(run.lines);
    EXPECT_EQ(run.log.find("Script Exception"), std::string::npos) << run.log;
}

}
