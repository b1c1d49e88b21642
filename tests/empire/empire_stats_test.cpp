// Empire statistics: the stat operations with their bookings, taking and demand, the rates of each game
// second, and many threads changing one stat at once.
#include <thread>
#include <vector>

#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/test_thread.h"
#include "universe/network_link.h"

namespace qvtest {
namespace {

// Checks an empire's statistics by changing a stat and comparing its value with what was booked
// beside it as gained, lost and demanded. The empire reports those three as rates per second of
// the last roll, so the fixture forces a roll over a known interval and turns the rates back into
// amounts. A roll also starts the bookings afresh, which is why tests roll once to discard their
// setup before the change they measure. The game clock and the network link are global, so both
// are put back after use.
struct Booking {
    double value, gained, lost, demand;
};

// The last three figures are rates from the latest roll, not amounts; changes booked since then do
// not show until the next one.
Booking bookingOf(const empire& e, const wchar_t* stat)
{
    double value, gain, loss, demand;
    e.getStatStats(stat, value, gain, loss, demand);
    return {value, gain, loss, demand};
}

class EmpireStats : public ::testing::Test {
protected:
    void SetUp() override
    {
        setGameTime(100);
        owner = game.add(1, L"Owner");
    }
    // The clock is shared by the whole program, so a later test must not inherit 100.
    void TearDown() override { setGameTime(0); }

    // The bookings since the last roll, read through a roll over exactly one second.
    Booking rolled(const wchar_t* stat)
    {
        // The interval is 1.5 s whatever the game clock says, which is long enough for the roll to
        // happen. Multiplying by 1.5 then restores the amounts: 6 gained reads as a rate of 4, and
        // 4 * 1.5 is 6.
        owner->lastStatRoll = 0;
        owner->rollStats(1.5);
        Booking b = bookingOf(*owner, stat);
        return {b.value, b.gained * 1.5, b.lost * 1.5, b.demand * 1.5};
    }

    GameEmpires game;
    empire* owner = nullptr;
};

TEST_F(EmpireStats, EachOperationBooksWhatItChanged)
{
    // The bookings hold the change in the value, not the amount passed in: setting 4 to 10 gains
    // 6, and multiplying 4 by 0.5 loses 2. Subtracting may go below zero, so 4 - 5 gives -1 with
    // the full 5 lost.
    struct Case {
        const char* what;
        double start;
        int code;
        double amount;
        double value, gained, lost;
    } cases[] = {
        {"set", 4, statSet, 10, 10, 6, 0},
        {"add", 4, statAdd, 5, 9, 5, 0},
        {"subtract", 4, statSubtract, 5, -1, 0, 5},
        {"multiply", 4, statMultiply, 0.5, 2, 0, 2},
        {"divide", 4, statDivide, 2, 2, 0, 2},
        {"divide by 0 gives 0, never NaN", 4, statDivide, 0, 0, 0, 4},
        {"max of a larger amount", 4, statMax, 7, 7, 3, 0},
        {"max of an equal amount changes nothing", 4, statMax, 4, 4, 0, 0},
        {"min of a smaller amount", 4, statMin, 1, 1, 0, 3},
        {"min of an equal amount changes nothing", 4, statMin, 4, 4, 0, 0},
        {"an unknown code changes nothing", 4, 9, 1, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a stat of its own, named by its index in the table; the subtraction works
        // because c is a reference into the array.
        const std::wstring name = std::wstring(L"Stat ") + std::to_wstring(&c - cases);
        owner->modifyStat(name, statSet, c.start);
        rolled(name.c_str()); // forget the set's booking
        owner->modifyStat(name, c.code, c.amount);
        const Booking b = rolled(name.c_str());
        EXPECT_DOUBLE_EQ(b.value, c.value);
        EXPECT_DOUBLE_EQ(b.gained, c.gained);
        EXPECT_DOUBLE_EQ(b.lost, c.lost);
    }
}

TEST_F(EmpireStats, AMissingStatReadsZeroAndIsMadeByItsFirstChange)
{
    EXPECT_EQ(owner->getStat(L"Food"), 0);
    const Booking none = bookingOf(*owner, L"Food");
    EXPECT_EQ(none.value + none.gained + none.lost + none.demand, 0);
    owner->modifyStat(L"Food", statAdd, 5);
    EXPECT_EQ(owner->getStat(L"Food"), 5);
    EXPECT_DOUBLE_EQ(rolled(L"Food").gained, 5);
}

TEST_F(EmpireStats, ConsumingTakesWhatThereIsAndCountsTheRestAsDemand)
{
    // Consuming never takes a stat below zero. Of 10 asked from 4, 4 are taken and booked as lost
    // and 6 become demand; a stat already at -2 gives nothing and stays there, so all 3 asked are
    // demand.
    struct Case {
        double start, asked, taken, value, lost, demand;
    } cases[] = {
        {4, 10, 4, 0, 4, 6},
        {0, 10, 0, 0, 0, 10},
        {-2, 3, 0, -2, 0, 3},
        {10, 4, 4, 6, 4, 0},
        {4, 4, 4, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        SCOPED_TRACE(c.asked);
        // All rows share one stat, so the set overwrites the previous row's value and the roll
        // after it drops the bookings of both.
        owner->modifyStat(L"Metals", statSet, c.start);
        rolled(L"Metals");
        EXPECT_DOUBLE_EQ(owner->consumeStat(L"Metals", c.asked), c.taken);
        const Booking b = rolled(L"Metals");
        EXPECT_DOUBLE_EQ(b.value, c.value);
        EXPECT_DOUBLE_EQ(b.lost, c.lost);
        EXPECT_DOUBLE_EQ(b.demand, c.demand);
    }
    // Demand can also be booked directly, here on a stat that nothing has changed before.
    owner->addDemand(L"Fuel", 2.5);
    EXPECT_DOUBLE_EQ(rolled(L"Fuel").demand, 2.5);
}

// Over simulated seconds the rates are each interval's bookings per second; a second roll within the same
// second changes nothing.
TEST_F(EmpireStats, RatesAddUpOverSimulatedTime)
{
    owner->lastStatRoll = 100;
    // Frames of 1/8 s: the roll comes with every ninth frame, 1.125 s after the one before.
    for (int frame = 1; frame <= 45; ++frame) {
        setGameTime(100 + frame * 0.125);
        // Adding 1 before taking 0.25 means the stat never runs short, so all demand comes from
        // addDemand. Booking before the update puts the ninth frame's amounts into that frame's
        // roll.
        owner->modifyStat(L"Food", statAdd, 1);
        owner->consumeStat(L"Food", 0.25);
        owner->addDemand(L"Food", 0.5);
        owner->update(0.125f);
    }
    double value, gainRate, lossRate, demandRate;
    owner->getStatStats(L"Food", value, gainRate, lossRate, demandRate);
    // Each frame nets 1 - 0.25 = 0.75. The rates cover only the last nine frames: 9 / 1.125 = 8
    // gained, 2 lost and 4 demanded per second. The fifth roll falls on frame 45, at 100 + 45 *
    // 0.125 = 105.625.
    EXPECT_DOUBLE_EQ(value, 45 * 0.75);
    EXPECT_DOUBLE_EQ(gainRate, 9 / 1.125);
    EXPECT_DOUBLE_EQ(lossRate, 9 * 0.25 / 1.125);
    EXPECT_DOUBLE_EQ(demandRate, 9 * 0.5 / 1.125);
    EXPECT_DOUBLE_EQ(owner->lastStatRoll, 105.625);
    owner->modifyStat(L"Food", statAdd, 1);
    // Only 0.875 s after the last roll, so the 1 just added is booked but not yet in the rate.
    owner->rollStats(106.5);
    double again;
    owner->getStatStats(L"Food", value, again, lossRate, demandRate);
    EXPECT_DOUBLE_EQ(again, gainRate) << "within the same second the roll waits";
    EXPECT_DOUBLE_EQ(owner->lastStatRoll, 105.625);
}

// A network client's empires take their figures from the server, so they do not roll.
class ClientRole : public NetworkLink {
public:
    bool isClient() const override { return true; }
};

TEST_F(EmpireStats, AClientDoesNotRoll)
{
    ClientRole client;
    networkLink.install(&client);
    // With the clock at 100 a roll is long overdue, so only the client role can hold it back.
    owner->lastStatRoll = 0;
    owner->modifyStat(L"Food", statAdd, 3);
    owner->update(0.1f);
    // The link points at a local object, so it is removed before that object goes.
    networkLink.install(nullptr);
    EXPECT_EQ(owner->lastStatRoll, 0);
    EXPECT_EQ(getActiveEmpire(), owner) << "the update still makes it the active empire";
}

// Threads add to one stat and make new ones at once: no change is lost and every booking adds up.
TEST_F(EmpireStats, ConcurrentChangesAreNeverLost)
{
    constexpr int threads = 8, rounds = 2000;
    std::vector<qvtest::TestThread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([this, t] {
            // Each thread sets up its own thread data before it touches the empire and frees it as
            // its last step.
            initThreadData();
            const std::wstring own = L"Own " + std::to_wstring(t);
            for (int i = 0; i < rounds; ++i) {
                // Every thread adds 1 before it takes 0.5, so however the threads interleave, the
                // shared stat covers each take in full and no demand arises.
                owner->modifyStat(L"Shared", statAdd, 1);
                owner->modifyStat(own, statAdd, 2);
                owner->consumeStat(L"Shared", 0.5);
            }
            freeThreadData();
        });
    for (qvtest::TestThread& w : workers)
        w.join();
    // Nothing rolls while the threads run, so this one roll holds all their bookings: 16000
    // gained, 8000 lost and 8000 left.
    const Booking shared = rolled(L"Shared");
    EXPECT_DOUBLE_EQ(shared.value, threads * rounds * 0.5);
    EXPECT_DOUBLE_EQ(shared.gained, threads * rounds * 1.0);
    EXPECT_DOUBLE_EQ(shared.lost, threads * rounds * 0.5);
    for (int t = 0; t < threads; ++t)
        EXPECT_DOUBLE_EQ(owner->getStat(L"Own " + std::to_wstring(t)), rounds * 2.0) << "thread " << t;
}

} // namespace
} // namespace qvtest
