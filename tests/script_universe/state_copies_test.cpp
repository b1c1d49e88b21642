// A script on a processing thread that holds a `State@` of an object another thread ticks reads a copy taken under
// that object's lock: that thread goes on changing the state itself, and the script must not read it meanwhile.
// Changes made through such a handle's methods reach the state; handles of the thread's own objects stay the
// states themselves.
#include <atomic>
#include <thread>

#include "foundation/thread_data.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/ticking_system.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

namespace qvtest {
namespace {

class StateCopies : public UniverseScripts {
protected:
    void SetUp() override
    {
        UniverseScripts::SetUp();
        for (generic_object* object : {static_cast<generic_object*>(ship), static_cast<generic_object*>(foreignShip)}) {
            State& ore = object->getOrCreateState(L"Ore");
            ore.val = 3;
            ore.max = 10;
        }
    }

    // Runs the body as the given thread: none ticking (null), or a worker in the middle of that system's tick.
    int runAs(solarSystem* ticking, const std::string& body)
    {
        if (!ticking)
            return run(true, body);
        const TickingSystem hold(*ticking);
        return run(true, body);
    }
};

// The body changes the state behind the handle's back (as the owner's thread would) and returns what the handle
// shows: 3 when it is a copy, 9 when it is the state itself.
TEST_F(StateCopies, AnotherThreadsStateIsReadFromACopy)
{
    const struct {
        const char* lookup;
        const char* body;
    } lookups[] = {
        {"getState", "State@ s = foreign.getState(\"Ore\");"},
        {"findState", "State@ s = foreign.findState(\"Ore\");"},
        {"getStateN", "State@ s; for (uint i = 0; i < foreign.getStateCount(); ++i)"
                      " if (foreign.getStateName(i) == \"Ore\") @s = foreign.getStateN(i);"},
    };
    const struct {
        const char* reader;
        bool byHome; // the reader ticks the fixture's home system (true) or the foreign ship's (false)
        bool none;   // no processing thread at all
        int shown;
    } readers[] = {
        {"a thread that ticks no system", false, true, 9},
        {"the worker that ticks the object's system", false, false, 9},
        {"a worker ticking another system", true, false, 3},
    };
    for (const auto& l : lookups)
        for (const auto& r : readers) {
            SCOPED_TRACE(std::string(l.lookup) + ", " + r.reader);
            foreignShip->getOrCreateState(L"Ore").val = 3;
            solarSystem* ticking = r.none ? nullptr : (r.byHome ? home : away);
            EXPECT_EQ(runAs(ticking, std::string(l.body) + "foreign.setStateVals(\"Ore\", 9, 10, 0, 0);"
                                                           "return int(s.val);"),
                      r.shown);
        }
    // The thread's own object: the state itself.
    EXPECT_EQ(runAs(home, "State@ s = ship.getState(\"Ore\"); s.val = 7; float v, m, r, c;"
                          "ship.getStateVals(\"Ore\", v, m, r, c); return int(v);"),
              7);
    // A missing state is null either way; get-or-create makes it on the object itself.
    EXPECT_EQ(runAs(home, "return foreign.findState(\"Gas\") is null ? 1 : 0;"), 1);
    EXPECT_EQ(runAs(home, "State@ s = foreign.getState(\"Gas\"); return s is null ? 0 : int(s.max) + 1;"), 1);
    EXPECT_NE(foreignShip->findState(L"Gas"), nullptr);
}

// add, consume and getTotalFreeSpace through a copy act on the state it was taken from (under the owner's lock) and
// the copy shows the result; the same numbers as through the state itself.
TEST_F(StateCopies, ChangesThroughACopyReachTheState)
{
    const char* body = "State@ s = foreign.getState(\"Ore\"); s.add(4, foreign); s.consume(2, foreign);"
                       "float room = s.getTotalFreeSpace(foreign); float v, m, r, c;"
                       "foreign.getStateVals(\"Ore\", v, m, r, c); return int(v * 100 + s.val * 10 + room);";
    for (solarSystem* ticking : {static_cast<solarSystem*>(nullptr), home}) {
        SCOPED_TRACE(ticking ? "a worker ticking another system" : "no processing thread");
        State& ore = foreignShip->getOrCreateState(L"Ore");
        ore.val = 3;
        EXPECT_EQ(runAs(ticking, body), 5 * 100 + 5 * 10 + 5);
        EXPECT_FLOAT_EQ(ore.val, 5);
    }
}

// A copy stays as taken while the thread takes fewer than 32 copies after it.
TEST_F(StateCopies, ACopyLastsWhileFewerThanARingOfCopiesFollow)
{
    EXPECT_EQ(runAs(home, "State@ first = foreign.getState(\"Ore\");"
                          "for (int i = 0; i < 30; ++i) foreign.findState(\"Ore\");"
                          "foreign.setStateVals(\"Ore\", 9, 10, 0, 0); State@ last = foreign.getState(\"Ore\");"
                          "return int(first.val * 10 + last.val);"),
              39);
}

// The owner's thread changes the state in its ticks while a worker ticking another system reads it through a
// handle, as in a game, until the owner has ticked 50 times more (built to run under the thread sanitizer, which
// reports a read of the state itself by the handle's natives).
TEST_F(StateCopies, AHandleIsReadWhileTheOwnersThreadChangesTheState)
{
    State& ore = foreignShip->getOrCreateState(L"Ore");
    std::atomic<bool> reading{true};
    std::atomic<int> ticks{0};
    TestThread owner([&] {
        initThreadData();
        while (reading.load()) {
            {
                const TickingSystem tick(*away);
                ore.val = float(ticks.load() % 8);
            }
            ticks.fetch_add(1);
            std::this_thread::yield(); // between ticks, others take the lock
        }
        freeThreadData();
    });
    ASSERT_TRUE(waitUntil([&] { return ticks.load() > 0; })) << "the owner never ticked";
    const int from = ticks.load();
    const char* body = "State@ s = foreign.getState(\"Ore\"); float least = 8;"
                       "for (int i = 0; i < 1000; ++i) least = min(least, s.getAvailable()); return least >= 0 ? 1 : 0;";
    EXPECT_TRUE(waitUntil([&] { return runAs(home, body) == 1 && ticks.load() >= from + 50; }));
    reading.store(false);
    owner.join();
}

} // namespace
} // namespace qvtest
