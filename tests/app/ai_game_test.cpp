// End to end: a quick-start game of four computer empires (the player's empire run by the computer player too)
// under a private X server, held at speed 10 for twenty minutes of game time by the test hooks, then judged by the
// summary the program logs at the end.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"

namespace {

struct EmpireSummary {
    std::string name;
    int planets = 0, colonised = 0, levels = 0, ships = 0, built = 0, lost = 0, fleets = 0;
    bool computer = false;
};

std::vector<EmpireSummary> readSummaries(const std::string& log)
{
    static const std::regex line(R"(Game summary: (.+): planets (\d+), colonised (\d+), technology levels (\d+), )"
                                 R"(ships (\d+), ships built (\d+), ships lost (\d+), fleets formed (\d+), computer (yes|no)\n)");
    std::vector<EmpireSummary> found;
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        const std::smatch& m = *at;
        found.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5]), std::stoi(m[6]),
                         std::stoi(m[7]), std::stoi(m[8]), m[9] == "yes"});
    }
    return found;
}

TEST(AiGame, FourComputerEmpiresSettleResearchBuildAndFightInTwentyMinutes)
{
    qvtest::XServer x;
    QV_NEED_X_SERVER(x);
    qvtest::TempHome home;
    auto environment = qvtest::homeEnvironment(home.path(), x.display());
    environment["QUORVANE_TEST_AI_PLAYER"] = "1";
    environment["QUORVANE_TEST_GAME_SPEED"] = "10";
    environment["QUORVANE_TEST_GAME_SECONDS"] = "1200";
    // One seed on every run: a drawn one sometimes made a galaxy whose empires never met within the game, and the
    // check on combat below failed by luck. The empires made from this one fight in every run seen so far.
    environment["QUORVANE_TEST_SEED"] = "15719481";
    qvtest::RunOptions options;
    options.limit = std::chrono::seconds(480); // about two minutes of play, more on a loaded machine
    qvtest::runToExit({"-quickstart", "-verbose"}, environment, options);
    const std::string log = qvtest::readFileBytes(home.path() / "Documents/My Games/Quorvane/log.txt");

    ASSERT_NE(log.find("Seed: 15719481\n"), std::string::npos) << log.substr(0, 4000);
    ASSERT_NE(log.find("Game summary: 1200 game seconds"), std::string::npos) << log.substr(0, 4000);
    // The clock gains speed x real time at most (less when a slow frame meets the step cap): a game held at speed
    // 10 never gets further than ten times the real time since it started.
    std::smatch timing;
    ASSERT_TRUE(std::regex_search(log, timing, std::regex(R"(Game timing: started [0-9.]+ s after the program's start; )"
                                                          R"(([0-9.]+) game seconds in ([0-9.]+) real seconds)")))
        << log.substr(log.find("Game summary: "));
    const double gameSeconds = std::stod(timing[1]), realSeconds = std::stod(timing[2]);
    EXPECT_GE(gameSeconds, 1199.0);
    EXPECT_LE(gameSeconds, 10.0 * realSeconds * 1.001) << timing[0];
    const std::vector<EmpireSummary> empires = readSummaries(log);
    ASSERT_EQ(empires.size(), 4u) << log.substr(log.find("Game summary: "));
    int lost = 0, fleets = 0;
    for (const EmpireSummary& e : empires) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(e.computer);
        EXPECT_GE(e.colonised, 3);
        EXPECT_GE(e.levels, 2);
        EXPECT_GE(e.built, 5);
        lost += e.lost;
        fleets += e.fleets;
    }
    EXPECT_GE(lost, 1) << "no ship was destroyed in combat";
    EXPECT_GE(fleets, 1) << "no computer empire gathered its warships into a fleet";
    // The design scripts report a design the rules refuse through the log.
    for (const char* problem : {"Script Exception", "Formula Error", "could not be built", "no part named"})
        EXPECT_EQ(log.find(problem), std::string::npos) << problem;
}

} // namespace
