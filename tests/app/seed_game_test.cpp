// End to end: one seed makes one galaxy in every process. A new game's empires and galaxy are drawn from the
// session's seeded generator; anything that draws in an order that follows the heap (addresses differ from run to
// run) or the thread schedule shifts every later draw, which an in-process test of one session never sees.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

namespace {

// The log lines that name the seed, the galaxy's size and each empire's homeworld system.
std::string galaxyLines(const std::string& log)
{
    std::istringstream in(log);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("Seed: ", 0) == 0 || line.rfind("Placing homeworlds ", 0) == 0 ||
            line.rfind("Homeworld of ", 0) == 0)
            kept += line + "\n";
    return kept;
}

TEST(SeedGame, OneSeedMakesOneGalaxyInEveryProcess)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    // The heap lies elsewhere in every process; the second run also keeps every thread's allocations in one arena,
    // which moves what the loader thread allocates against what the main thread does.
    const std::vector<std::string> mallocTunables = {"", "glibc.malloc.arena_max=1", ""};
    std::vector<std::string> galaxies;
    for (const std::string& tunables : mallocTunables) {
        qvtest::TempHome home;
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_AI_PLAYER"] = "1";
        environment["QUORVANE_TEST_GAME_SPEED"] = "10";
        environment["QUORVANE_TEST_GAME_SECONDS"] = "1"; // the galaxy is made before the first frame
        environment["QUORVANE_TEST_SEED"] = "15719481";
        environment["GLIBC_TUNABLES"] = tunables; // empty: not set
        qvtest::RunOptions options;
        options.limit = std::chrono::seconds(120);
        qvtest::runToExit({"-quickstart", "-verbose"}, environment, options);
        const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");
        galaxies.push_back(galaxyLines(log));
        ASSERT_NE(galaxies.back().find("Homeworld of "), std::string::npos) << log.substr(0, 4000);
    }
    EXPECT_NE(galaxies[0].find("Seed: 15719481\n"), std::string::npos) << galaxies[0];
    for (size_t run = 1; run < galaxies.size(); ++run)
        EXPECT_EQ(galaxies[run], galaxies[0]) << "run " << run + 1 << " made another galaxy from the same seed";
}

} // namespace
