// Hits across processing threads: an effector fired by the thread that ticks the shooter's system at a target that
// another thread ticks. The target's thread is forced to be in the middle of its system's tick while the shot is
// fired; nothing may act on the target until its own thread does. Built to run under the thread sanitizer too.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "design/effector.h"
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_def.h"
#include "foundation/formula.h"
#include "foundation/named_values.h"
#include "foundation/thread_data.h"
#include "tests/design/subsystems_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/ticking_system.h"
#include "universe/effect_event.h"
#include "universe/pending_hits.h"
#include "universe/system_processing.h"

using namespace qvtest;

namespace {

// Every hit the probe effect takes: its target, its amount and the thread it ran on.
struct Hit {
    generic_object* target;
    float amount;
    std::thread::id thread;
    bool operator==(const Hit&) const = default;
};
std::mutex hitsLock;
std::vector<Hit> hits;
void onHit(EffectEvent& e, const effect_data& d)
{
    std::lock_guard<std::mutex> hold(hitsLock);
    hits.push_back({e.target, d.values[0], std::this_thread::get_id()});
}
std::vector<Hit> takeHits()
{
    std::lock_guard<std::mutex> hold(hitsLock);
    return std::exchange(hits, {});
}

class EffectorThreads : public SubSystemsTest {
protected:
    void SetUp() override
    {
        SubSystemsTest::SetUp();
        takeHits();
        effect_generic* hit = registerEffect(L"Hit");
        hit->valueNames = {L"Amount"};
        hit->calls[effect_generic::OnActive_].present = hit->calls[effect_generic::OnActive_].isNative = true;
        hit->calls[effect_generic::OnActive_].target.plain = onHit;
        loadEffectors("Effector: Rocket\nPhysicalType: Missile\nCauses: Hit with Amount[4]\n"
                      "Effector: Dart\nPhysicalType: Instant\nCauses: Hit with Amount[7]\n");
        ASSERT_EQ(log.text().find("rror"), std::string::npos) << log.text();
        g = &makeGalaxy({{0, 0, 0}, {5000, 0, 0}});
        home = static_cast<solarSystem*>(g->getSystem(0));
        away = static_cast<solarSystem*>(g->getSystem(1));
        shooter = addObject(home, {0, 0, 0});
        target = addObject(away, {30, 0, 0});
    }

    effector make(const wchar_t* name)
    {
        std::vector<std::unique_ptr<Formula>> formulas;
        NameSpaces spaces;
        return makeEffector(findEffectorByName(name), formulas, spaces);
    }

    // The shooter's system's thread fires the named effectors, in order, at `at`.
    void fireFromHome(std::vector<const wchar_t*> names, generic_object* at)
    {
        std::vector<effector> shots;
        for (const wchar_t* name : names)
            shots.push_back(make(name));
        TestThread([this, &shots, at] {
            initThreadData();
            {
                const TickingSystem ticking(*home);
                for (const effector& shot : shots) {
                    EffectEvent event(shooter, 0, at);
                    shot.fire(event);
                }
            }
            freeThreadData();
        }).join();
    }

    objGalaxy* g = nullptr;
    solarSystem* home = nullptr;
    solarSystem* away = nullptr;
    CountingObject* shooter = nullptr;
    CountingObject* target = nullptr;
};

TEST_F(EffectorThreads, HitsWaitForTheTargetsOwnTickAndKeepTheirOrder)
{
    const std::thread::id self = std::this_thread::get_id();
    {
        const TickingSystem ticking(*away); // this thread is in the middle of the target system's tick
        fireFromHome({L"Rocket", L"Dart", L"Rocket"}, target);
        EXPECT_TRUE(takeHits().empty()) << "the shooter's thread acted on a target another thread ticks";
        target->tick(0.1f);
        EXPECT_EQ(takeHits(), (std::vector<Hit>{{target, 4, self}, {target, 7, self}, {target, 4, self}}))
            << "each hit once, in the order fired, on the target's thread";
        target->tick(0.1f);
        EXPECT_TRUE(takeHits().empty()) << "a hit taken twice";

        // Fired at a target that dies before its next tick: dropped, with the references it held.
        CountingObject* doomed = addObject(away, {60, 0, 0});
        CountingObject* twin = addObject(away, {-60, 0, 0}); // dies the same way, never shot at
        doomed->addRef();
        twin->addRef();
        fireFromHome({L"Rocket", L"Rocket"}, doomed);
        EXPECT_EQ(handedOverHitCount(), 2u);
        doomed->kill(true);
        twin->kill(true);
        EXPECT_EQ(doomed->getRefCount(), twin->getRefCount()) << "the hits' references are given back";
        EXPECT_EQ(handedOverHitCount(), 0u);
        EXPECT_TRUE(takeHits().empty()) << "a dead target took a hit";
        fireFromHome({L"Rocket"}, doomed);
        EXPECT_EQ(handedOverHitCount(), 0u) << "a hit waits for a target already dead";
        releaseObject(doomed);
        releaseObject(twin);

        // A hit still waiting when processing pauses is taken before anything reads the universe.
        fireFromHome({L"Dart"}, target);
        EXPECT_TRUE(takeHits().empty());
    }
    pauseSystemProcessing(*g);
    EXPECT_EQ(takeHits(), (std::vector<Hit>{{target, 7, self}}));
    resumeSystemProcessing(*g);

    // Within its own system the shooter's thread hits at once.
    fireFromHome({L"Dart"}, addObject(home, {20, 0, 0}));
    const std::vector<Hit> local = takeHits();
    ASSERT_EQ(local.size(), 1u);
    EXPECT_NE(local[0].thread, self);
    EXPECT_EQ(handedOverHitCount(), 0u);
}

// More hits than the target's share of hand-over slots holds: the one that finds no slot takes the target's lock
// (free here) and adds everything waiting before itself, so none is lost and the order holds.
TEST_F(EffectorThreads, AFullShareFallsBackToTheTargetsLockInOrder)
{
    std::vector<const wchar_t*> volley;
    for (int i = 0; i < 100; ++i)
        volley.push_back(i % 3 == 0 ? L"Dart" : L"Rocket");
    fireFromHome(volley, target);
    std::vector<Hit> taken = takeHits();
    const unsigned waiting = handedOverHitCount();
    EXPECT_GT(taken.size(), 0u) << "no shot took the target's lock";
    EXPECT_GT(waiting, 0u);
    target->tick(0.1f);
    for (const Hit& h : takeHits())
        taken.push_back(h);
    ASSERT_EQ(taken.size(), volley.size());
    for (size_t i = 0; i < volley.size(); ++i)
        EXPECT_EQ(taken[i].amount, i % 3 == 0 ? 7.f : 4.f) << i;
    EXPECT_EQ(handedOverHitCount(), 0u);
}

} // namespace

namespace {

// What a hit's effect changes on its source (the shooter) runs on the shooter's own thread: the hit takes effect on
// the target's thread, which must not write a shooter another thread ticks. Done at the shooter's next tick, once.
TEST_F(EffectorThreads, ChangesToTheSourceWaitForTheSourcesOwnTick)
{
    ASSERT_EQ(loadEffects("Name: Stow\nValue: Amount\nOnActive: AddCargoSpace(Amount)\n"
                          "OnDeactive: AddShipSpace(Amount)\n")
                  .find("rror"),
              std::string::npos);
    ASSERT_EQ(loadEffectors("Effector: Grab\nPhysicalType: Instant\nCauses: Stow lasting 0.1 with Amount[2]\n")
                  .find("rror"),
              std::string::npos);
    const auto tickAtHome = [this](generic_object* object) {
        TestThread([this, object] {
            initThreadData();
            {
                const TickingSystem ticking(*home);
                object->tick(0.1f);
            }
            freeThreadData();
        }).join();
    };
    {
        const TickingSystem ticking(*away); // this thread ticks the target
        fireFromHome({L"Grab"}, target);
        target->tick(0.05f); // the hit starts
        EXPECT_EQ(shooter->cargoCapacity, 0.f) << "the target's thread wrote the shooter";
        target->tick(0.2f); // and ends
        EXPECT_EQ(shooter->bayCapacity, 0.f) << "the target's thread wrote the shooter";
        EXPECT_EQ(target->timedEffectCount(), 0u);
        EXPECT_EQ(handedOverHitCount(), 2u);
    }
    tickAtHome(shooter);
    EXPECT_EQ(shooter->cargoCapacity, 2.f);
    EXPECT_EQ(shooter->bayCapacity, 2.f);
    EXPECT_EQ(handedOverHitCount(), 0u);
    tickAtHome(shooter);
    EXPECT_EQ(shooter->cargoCapacity, 2.f) << "a change made twice";

    // A shooter and its target ticked by one thread: at once.
    CountingObject* near = addObject(home, {20, 0, 0});
    fireFromHome({L"Grab"}, near);
    tickAtHome(near);
    EXPECT_EQ(shooter->cargoCapacity, 4.f);
    EXPECT_EQ(handedOverHitCount(), 0u);

    // A shooter that dies before its next tick takes none of it, and gets its references back.
    CountingObject* gunner = addObject(home, {-20, 0, 0});
    CountingObject* twin = addObject(home, {-40, 0, 0}); // dies the same way, never fires
    gunner->addRef();
    twin->addRef();
    TestThread([&] {
        initThreadData();
        {
            const TickingSystem ticking(*home);
            EffectEvent event(gunner, 0, target);
            make(L"Grab").fire(event);
        }
        freeThreadData();
    }).join();
    {
        const TickingSystem ticking(*away);
        target->tick(0.05f);
    }
    EXPECT_EQ(handedOverHitCount(), 1u);
    gunner->kill(true);
    twin->kill(true);
    EXPECT_EQ(handedOverHitCount(), 0u);
    {
        const TickingSystem ticking(*away);
        target->tick(0.2f); // the hit ends after its source died: nothing waits for the dead
    }
    EXPECT_EQ(handedOverHitCount(), 0u);
    EXPECT_EQ(gunner->cargoCapacity, 0.f);
    EXPECT_EQ(gunner->bayCapacity, 0.f);
    EXPECT_EQ(gunner->getRefCount(), twin->getRefCount()) << "the hand-over's references are given back";
    releaseObject(gunner);
    releaseObject(twin);
}

} // namespace

namespace {

// A target condition weighed on the shooter's thread does not look into the state list of a target that another
// thread ticks (that thread may be adding to it): a transfer's condition then counts the shooter's room alone.
TEST_F(EffectorThreads, ATransferConditionLeavesTheStatesOfATargetAnotherThreadTicksAlone)
{
    ASSERT_EQ(loadEffectors("Effector: Pump\nPhysicalType: Instant\nCanAttack: CanTransfer(\"Ore\")\n").find("rror"),
              std::string::npos);
    shooter->getOrCreateState(L"Ore").max = 10; // room for ore; no target has any
    CountingObject* near = addObject(home, {20, 0, 0});
    const effector pump = make(L"Pump");
    bool farPasses = false, nearPasses = true;
    const size_t farStates = target->getStates().size();
    TestThread([&] {
        initThreadData();
        {
            const TickingSystem ticking(*home);
            farPasses = checkTargetConditions(*pump.def, shooter, target, pump);
            nearPasses = checkTargetConditions(*pump.def, shooter, near, pump);
        }
        freeThreadData();
    }).join();
    EXPECT_TRUE(farPasses) << "the far target's states were read";
    EXPECT_FALSE(nearPasses) << "a target this thread ticks offers what it has";
    EXPECT_EQ(target->getStates().size(), farStates);
}

} // namespace

namespace {

// An effect a hit caused may read a state of its source for an amount, on the target's thread: it reads it under the
// source's lock, never while the source's own thread is in the middle of its tick (which may be changing it).
TEST_F(EffectorThreads, AnAmountReadFromTheSourceWaitsForTheSourcesThread)
{
    ASSERT_EQ(loadEffects("Name: Siphon\nOnActive: AddAmount(\"Ore\", \"Got\")\n").find("rror"), std::string::npos);
    ASSERT_EQ(loadEffectors("Effector: Siphoner\nPhysicalType: Instant\nCauses: Siphon lasting 1\n").find("rror"),
              std::string::npos);
    target->getOrCreateState(L"Got").max = 100;
    State& ore = shooter->getOrCreateState(L"Ore");
    ore.max = 100;
    ore.val = 1;
    fireFromHome({L"Siphoner"}, target);
    std::atomic<bool> holding{false};
    TestThread shootersThread([&] {
        initThreadData();
        {
            const TickingSystem ticking(*home); // in the middle of the shooter's tick
            holding = true;
            (void)waitUntil([&] { return home->lockWaiters.load() > 0; }); // the target's thread asks for it
            ore.val = 5;
        }
        freeThreadData();
    });
    ASSERT_TRUE(waitUntil([&] { return holding.load(); }));
    {
        const TickingSystem ticking(*away);
        target->tick(0.05f); // the hit starts and reads the shooter's ore
    }
    shootersThread.join();
    EXPECT_EQ(target->getOrCreateState(L"Got").val, 5.f) << "read while the shooter's thread was changing it";
}

} // namespace
