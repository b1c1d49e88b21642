// End to end: a host's computer empires play two game minutes at speed 5 while a second copy of the program, which
// joined the running game and watches it, follows on its own screen. At the end both write the digest of their
// objects, which must be equal; the ships' flight, logged on both sides at the same game times, must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <iterator>
#include <thread>
#include <vector>

#include "tests/net/loopback.h"
#include "tests/net/program_copy.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

struct Flight {
    double time; // the ship's own clock
    double x, y, z, vx, vy, vz;
};

// The "Flight:" lines of a log: per ship, each record in the order logged.
std::map<unsigned, std::vector<Flight>> flightsOf(const std::string& log)
{
    std::map<unsigned, std::vector<Flight>> ships;
    const std::string head = "Flight: ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        std::istringstream line(log.substr(at + head.size(), log.find('\n', at) - at - head.size()));
        Flight f{};
        double when = 0;
        unsigned uid = 0;
        if (line >> when >> f.time >> uid >> f.x >> f.y >> f.z >> f.vx >> f.vy >> f.vz)
            ships[uid].push_back(f);
    }
    return ships;
}

// The record of the ship's flight nearest in the ship's own clock to `time`; null when none.
const Flight* nearest(const std::vector<Flight>& records, double time)
{
    const Flight* best = nullptr;
    for (const Flight& f : records)
        if (!best || std::abs(f.time - time) < std::abs(best->time - time))
            best = &f;
    return best;
}

std::string linesWith(const std::string& text, const std::string& part)
{
    std::string found;
    for (const std::string& line : linesOf(text))
        if (line.find(part) != std::string::npos)
            found += line + "\n";
    return found;
}

// Equal digests; else the lines only one side has.
testing::AssertionResult sameLines(const std::string& host, const std::string& watcher)
{
    std::vector<std::string> a = linesOf(host), b = linesOf(watcher);
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> onlyHost, onlyWatcher;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyHost));
    std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyWatcher));
    if (onlyHost.empty() && onlyWatcher.empty())
        return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << onlyHost.size() << " lines only the host has, " << onlyWatcher.size() << " only the watcher has\n";
    for (size_t i = 0; i < std::min<size_t>(onlyHost.size(), 20); ++i)
        failure << "host:    " << onlyHost[i] << "\n";
    for (size_t i = 0; i < std::min<size_t>(onlyWatcher.size(), 20); ++i)
        failure << "watcher: " << onlyWatcher[i] << "\n";
    return failure;
}

TEST(SyncProgram, AWatcherSeesTheHostsGalaxyAsTheHostDoes)
{
    const uint16_t port = nettest::freeUdpPort();
    ASSERT_NE(port, 0);
    ProgramCopy host("120"), watcher("120");
    QV_NEED_X_SERVER(host.x);
    QV_NEED_X_SERVER(watcher.x);
    for (ProgramCopy* copy : {&host, &watcher}) {
        copy->environment.erase("QUORVANE_TEST_TRANSFER_PAUSE_MS");
        copy->environment["QUORVANE_TEST_STATE_DIGEST"] = (copy->home.path() / "digest.txt").string();
    }
    host.environment["QUORVANE_TEST_GAME_SPEED"] = "5";
    host.environment["QUORVANE_TEST_AI_PLAYER"] = "1";
    host.environment["QUORVANE_TEST_SEED"] = "4242";
    ASSERT_TRUE(host.start()) << host.driver.readLog();
    ASSERT_TRUE(watcher.start()) << watcher.driver.readLog();

    // The host opens its lobby, adds two computer empires and plays.
    ASSERT_NO_FATAL_FAILURE(host.hostGameWithTwoComputers(port, true));

    // The watcher joins the running game: it receives the galaxy and watches.
    watcher.joinGame(port);
    ASSERT_TRUE(watcher.driver.logged("Game started:", 120s)) << watcher.driver.text();

    // A ship both have logged in flight dies on the host: it is gone from both digests.
    unsigned doomed = 0;
    ASSERT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        const auto hostFlights = flightsOf(host.driver.readLog()), watcherFlights = flightsOf(watcher.driver.readLog());
        for (const auto& [uid, records] : watcherFlights)
            if (hostFlights.count(uid))
                doomed = uid;
        return doomed != 0;
    }, 120s)) << host.driver.text() << watcher.driver.text();
    ASSERT_TRUE(qvtest::runXdotool({"key", "grave"}, host.x.display()));
    for (const std::string& line : {std::string("sv_cheats 1"), "destroy " + std::to_string(doomed)}) {
        ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "30", line}, host.x.display()));
        ASSERT_TRUE(qvtest::runXdotool({"key", "Return"}, host.x.display()));
    }

    ASSERT_TRUE(host.driver.logged("State digest: written", 300s)) << host.driver.text();
    ASSERT_TRUE(watcher.driver.logged("State digest: written", 120s)) << watcher.driver.text();
    EXPECT_TRUE(host.program->wait(120s).ended);
    EXPECT_TRUE(watcher.program->wait(120s).ended);

    const std::string hostDigest = qvtest::readFileBytes(host.home.path() / "digest.txt");
    const std::string watcherDigest = qvtest::readFileBytes(watcher.home.path() / "digest.txt");
    EXPECT_GT(hostDigest.size(), 1000u);
    EXPECT_TRUE(sameLines(mirroredLines(hostDigest, watcherDigest), mirroredLines(watcherDigest, watcherDigest))) << linesWith(watcher.driver.readLog(), "State digest:");
    const std::string doomedLine = "\n" + std::to_string(doomed) + " kind ";
    EXPECT_EQ(hostDigest.find(doomedLine), std::string::npos) << "ship " << doomed << " was destroyed";
    EXPECT_EQ(watcherDigest.find(doomedLine), std::string::npos) << "ship " << doomed << " was destroyed";

    // Each ship the watcher logged in flight is where the host had it: the host's record nearest in the ship's own
    // clock (the host logs every two game seconds, so within a second of it), carried to the watcher's clock by
    // the host's velocity. The watcher's ships fly straight from where they are to the newest sample, so ships that
    // turn, start or brake stray further: five ships lie within 0.3 s of flight, and half of all within a second.
    const auto hostFlights = flightsOf(host.driver.readLog()), watcherFlights = flightsOf(watcher.driver.readLog());
    std::vector<double> offs;
    std::set<unsigned> closeShips;
    std::ostringstream report;
    for (const auto& [uid, records] : watcherFlights) {
        const auto real = hostFlights.find(uid);
        if (real == hostFlights.end())
            continue;
        for (const Flight& seen : records) {
            const Flight* h = nearest(real->second, seen.time);
            const double speed = std::sqrt(h->vx * h->vx + h->vy * h->vy + h->vz * h->vz);
            const double dt = seen.time - h->time;
            if (speed < 10 || std::abs(dt) > 1.0)
                continue;
            const double dx = seen.x - (h->x + h->vx * dt), dy = seen.y - (h->y + h->vy * dt),
                         dz = seen.z - (h->z + h->vz * dt);
            const double off = std::sqrt(dx * dx + dy * dy + dz * dz) / speed;
            offs.push_back(off);
            if (off <= 0.3)
                closeShips.insert(uid);
            report << "ship " << uid << " at " << seen.time << " speed " << speed << ": " << off << " s\n";
        }
    }
    EXPECT_GE(closeShips.size(), 5u) << report.str();
    ASSERT_FALSE(offs.empty());
    std::nth_element(offs.begin(), offs.begin() + long(offs.size() / 2), offs.end());
    EXPECT_LE(offs[offs.size() / 2], 1.0) << report.str();
}

} // namespace
