// The workers' shared queue of due systems: any free worker takes any system, and the costliest start first.
#include <chrono>
#include <mutex>
#include <thread>

#include "tests/support/wait_until.h"
#include "tests/universe/universe_fixture.h"

using namespace qvtest;
using namespace std::chrono_literals;

namespace {

class ProcessingQueue : public UniverseTest {
protected:
    // A galaxy of `systems` systems with one counting object each.
    objGalaxy& populate(int systems)
    {
        std::vector<irr::core::vector3df> positions;
        for (int i = 0; i < systems; ++i)
            positions.push_back({float(i) * 1000.f, 0, 0});
        objGalaxy& g = makeGalaxy(positions);
        for (int s = 0; s < systems; ++s)
            objects.push_back(addObject(g.getSystem(unsigned(s)), {}));
        return g;
    }

    // Advances game time to `seconds` and waits (bounded) until every worker has finished the pass that is due.
    void passAt(objGalaxy& g, double seconds)
    {
        setGameTime(seconds);
        for (auto& worker : g.getWorkers())
            ASSERT_TRUE(waitUntil([&] { return seconds - worker->lastPassTime.load() < double(0.05f); }))
                << "a pass never ended";
    }

    std::vector<CountingObject*> objects;
};

// Two workers with two systems each: while one is held up in a long tick, the other ticks everything else, its
// partner's other system included.
TEST_F(ProcessingQueue, AFreeWorkerTicksTheSystemsOfABusyWorkersShare)
{
    objGalaxy& g = populate(4);
    std::mutex lock;
    std::thread::id ticker[4];
    bool duringLongTick[4] = {};
    std::atomic<bool> inLongTick{false};
    std::atomic<int> othersTicked{0};
    for (int s = 0; s < 4; ++s) {
        objects[size_t(s)]->onTick = [&, s](CountingObject&, float) {
            if (s != 0) // a free worker may reach its system before the long tick has begun
                (void)qvtest::waitUntil([&] { return inLongTick.load(); }, 2s);
            {
                std::lock_guard<std::mutex> hold(lock);
                ticker[s] = std::this_thread::get_id();
                duringLongTick[s] = inLongTick.load();
            }
            if (s == 0) {
                // Long until the others have ticked (or plainly too long): a loaded machine cannot outrun it.
                inLongTick = true;
                (void)qvtest::waitUntil([&] { return othersTicked.load() >= 3; }, 5s);
                inLongTick = false;
            } else {
                ++othersTicked;
            }
        };
    }
    startSystemProcessing(g, 2);
    ASSERT_EQ(g.getWorkers().front()->systemCount.load(), 2u) << "the first worker's share is systems 0 and 1";
    passAt(g, 0.1);
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_NE(ticker[1], ticker[0]) << "system 1 waited for its own worker";
    EXPECT_TRUE(duringLongTick[1] && duringLongTick[2] && duringLongTick[3]) << "the others ran meanwhile";
}

// The queue of a pass starts with the systems whose last tick took longest.
TEST_F(ProcessingQueue, TheCostliestSystemStartsTheNextPass)
{
    objGalaxy& g = populate(3);
    std::vector<int> order;
    for (int s = 0; s < 3; ++s)
        objects[size_t(s)]->onTick = [&, s](CountingObject&, float) {
            order.push_back(s);
            if (s == 2 && order.size() <= 3)
                std::this_thread::sleep_for(20ms); // the first pass makes system 2 the costliest
        };
    startSystemProcessing(g, 1);
    passAt(g, 0.1);
    ASSERT_EQ(order.size(), 3u);
    order.clear();
    passAt(g, 0.2);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order.front(), 2);
}

} // namespace
