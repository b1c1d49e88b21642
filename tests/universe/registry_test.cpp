// The UID registry: lookups, replaced entries, the leak report and deletion trace, concurrent use, kill by UID.
#include <mutex>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "foundation/log.h"
#include "tests/support/test_thread.h"
#include "tests/universe/universe_fixture.h"
#include "universe/universe_state.h"

using namespace qvtest;

namespace {

class Registry : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        appState.debugInfo.store(false);
        UniverseTest::TearDown();
    }
    std::unique_ptr<LogCapture> log;
};

TEST_F(Registry, LookupsOfUnknownUIDsFindNothingAndAddNothing)
{
    auto* object = new CountingObject();
    EXPECT_EQ(findObjectByID(object->getUID() + 1000), nullptr);
    EXPECT_EQ(getObjectByID(object->getUID() + 1000), nullptr);
    generic_object* found = getObjectByID(object->getUID());
    EXPECT_EQ(found, object);
    EXPECT_EQ(object->getRefCount(), 5);
    EXPECT_FALSE(releaseObject(found)) << "not the last reference";
    object->kill(true);
}

TEST_F(Registry, LeakReportNamesObjectsAndMarksReplacedEntries)
{
    reportLeakedObjects();
    EXPECT_EQ(log->text(), "") << "an empty registry reports nothing";

    auto* first = new CountingObject();
    first->name = L"First";
    auto* second = new CountingObject();
    second->name = L"Second";
    registerObject(first->getUID(), second); // the second now also stands under the first's UID
    reportLeakedObjects();
    EXPECT_EQ(log->text(), "2 objects have not been deleted\n"
                        " Second (4 refs) (mismatched UID!)\n"
                        " Second (4 refs)\n");
    // Killing the first must not erase the entry that names the second.
    const unsigned firstUID = first->getUID();
    first->kill(true);
    EXPECT_EQ(findObjectByID(firstUID), second);
    eraseObject(firstUID, second);
    second->kill(true);
}

TEST_F(Registry, DeletionTraceNamesTheKind)
{
    appState.debugInfo.store(true);
    auto* object = new CountingObject();
    object->name = L"Rock";
    object->kill(true);
    EXPECT_NE(log->text().find("Deleting Object 'Rock' located at 0x"), std::string::npos) << log->text();
    log->clear();
    auto* g = new objGalaxy();
    g->kill(true);
    universeState.galaxyTearingDown.store(false);
    EXPECT_NE(log->text().find("Deleting Galaxy located at 0x"), std::string::npos) << log->text();
    EXPECT_EQ(log->text().find("'Galaxy'"), std::string::npos);
}

// Threads make, look up, keep and kill objects at once; every lookup that succeeds must hold a live object.
TEST_F(Registry, ConcurrentCreationLookupAndReleaseLoseNothing)
{
    const unsigned firstUID = peekNextUID();
    constexpr int threads = 4, rounds = 2000;
    std::atomic<int> seen{0};
    std::vector<qvtest::TestThread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            initThreadData();
            for (int i = 0; i < rounds; ++i) {
                auto* mine = new CountingObject();
                const unsigned probe = firstUID + unsigned((i * 7919 + t * 104729) % (threads * rounds));
                if (generic_object* other = getObjectByID(probe)) {
                    EXPECT_GT(other->getRefCount(), 1);
                    seen.fetch_add(1);
                    releaseObject(other);
                }
                mine->kill(false);
            }
            freeThreadData();
        });
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(CountingObject::alive.load(), 0);
    EXPECT_EQ(peekNextUID(), firstUID + threads * rounds) << "every object took its own UID";
}

// True when another thread can take the system's lock now.
bool lockIsFree(SystemLockable* system)
{
    std::atomic<bool> free{false};
    qvtest::TestThread other([&] {
        initThreadData();
        free = tryLockSystem(system);
        if (free)
            unlockSystem(system);
        freeThreadData();
    });
    other.join();
    return free.load();
}

void killOnOwnThread(unsigned uid)
{
    qvtest::TestThread network([uid] {
        initThreadData();
        killObjectByID(uid, true);
        freeThreadData();
    });
    network.join();
}

// The object dies under the lock of the system it lies in, and that lock is free again afterwards for another
// thread: a ship's system, and for a system the galaxy (the system it lies in), even though the system itself is
// gone from the galaxy by then.
TEST_F(Registry, KillByIDLocksTheSystemAndGivesItBack)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {5000, 0, 0}});
    CountingObject* ship = addObject(g.getSystem(0), {});
    ship->onTick = [](CountingObject&, float) {};
    solarSystem* doomed = g.getSystem(1);
    const unsigned unknown = ship->getUID() + 1000;
    struct Case {
        const char* what;
        generic_object* object;
        SystemLockable* lockedSystem;
    } cases[] = {{"a ship", ship, g.getSystem(0)}, {"a system", doomed, &g}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const unsigned uid = c.object->getUID();
        c.object->addRef();
        killOnOwnThread(uid);
        EXPECT_FALSE(c.object->isValid());
        EXPECT_TRUE(lockIsFree(c.lockedSystem));
        EXPECT_TRUE(lockIsFree(&g));
        releaseObject(c.object);
    }
    killObjectByID(unknown, true); // an unknown UID does nothing
}

TEST_F(Registry, HighestUIDSeenOnlyRises)
{
    resetHighestUIDSeen();
    noteUIDSeen(41);
    noteUIDSeen(7);
    EXPECT_EQ(highestUIDSeen(), 42);
    resetHighestUIDSeen();
    EXPECT_EQ(highestUIDSeen(), 1);
}

} // namespace
