// Timed effects: the start delay, 0.25-second steps with a shorter last one, the end; how their carriers add,
// tick, reparent and kill them; a dying star's blast.
#include <algorithm>
#include <vector>

#include "app/app_state.h"
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/timed_effect.h"
#include "empire/empire.h"
#include "tests/design/effects_fixture.h"
#include "universe/star.h"
#include "universe/universe_state.h"

using namespace qvtest;

namespace {

// What a probe effect saw, event by event: 'A'ctive, 'T'ick with its time, 'D'eactive, de'S'truct.
struct Seen {
    char what;
    float time;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
EventState tickAnswer = ESC_NOCHANGE;

void onActive(EffectEvent& e, const effect_data&) { seen.push_back({'A', e.time}); }
void onTick(EffectEvent& e, const effect_data&)
{
    seen.push_back({'T', e.time});
    e.state = tickAnswer;
}
void onDeactive(EffectEvent& e, const effect_data&) { seen.push_back({'D', 0}); }
void onDestruct(EffectEvent& e, const effect_data&) { seen.push_back({'S', 0}); }

class TimedEffects : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        seen.clear();
        tickAnswer = ESC_NOCHANGE;
        probe = registerEffect(L"probe");
        bind(effect_generic::OnActive_, onActive);
        bind(effect_generic::Tick_, onTick);
        bind(effect_generic::OnDeactive_, onDeactive);
        bind(effect_generic::OnDestruct_, onDestruct);
        data.effect = probe;
        g = &makeGalaxy({{0, 0, 0}, {1000, 0, 0}});
        carrier = addObject(g->getSystem(0), {});
    }
    void TearDown() override
    {
        appState.gameStarted.store(false);
        EffectsTest::TearDown();
    }

    void bind(effect_generic::Slot slot, EffectFunction f)
    {
        probe->calls[slot].present = probe->calls[slot].isNative = true;
        probe->calls[slot].target.plain = f;
    }

    effect_generic* probe = nullptr;
    effect_data data;
    objGalaxy* g = nullptr;
    CountingObject* carrier = nullptr;
};

struct TickCase {
    const char* name;
    float delay, duration;
    std::vector<float> steps;     // the dt of each call
    std::vector<Seen> expected;   // what the effect sees over all calls
    std::vector<bool> finished;   // what each call returns
};

TEST_F(TimedEffects, TheyStepByAQuarterSecondAndEndWithTheRest)
{
    const TickCase cases[] = {
        {"delay, then one step, then the last shorter one", 0.1f, 1.0f, {0.6f, 0.6f},
         {{'A', 0}, {'T', 0.25f}, {'T', 0.75f}, {'D', 0}}, {false, true}},
        {"a long call runs only one step, the rest waits", 0, 3.0f, {2.f, 2.f},
         {{'A', 0}, {'T', 0.25f}, {'T', 2.75f}, {'D', 0}}, {false, true}},
        {"a call as long as what is left ends it", 0, 1.0f, {2.f}, {{'A', 0}, {'T', 1.f}, {'D', 0}}, {true}},
        {"still waiting", 5, 1.0f, {2.f, 2.f}, {}, {false, false}},
        {"duration 0 only ever starts", 0, 0, {1.f}, {{'A', 0}}, {true}},
        {"a step that ends exactly", 0, 0.5f, {0.25f, 0.25f},
         {{'A', 0}, {'T', 0.25f}, {'T', 0.25f}, {'D', 0}}, {false, true}},
    };
    for (const TickCase& c : cases) {
        seen.clear();
        timed_effect effect(data, nullptr, carrier, c.duration, c.delay, nullptr, nullptr, TEF_None);
        std::vector<bool> finished;
        for (float dt : c.steps)
            finished.push_back(effect.tick(dt));
        EXPECT_EQ(seen, c.expected) << c.name;
        EXPECT_EQ(finished, c.finished) << c.name;
    }
}

// Several seconds in the uneven steps of a real object tick: quarter steps that add up to the duration.
TEST_F(TimedEffects, OverSeveralSecondsTheStepsAddUpToTheDuration)
{
    ASSERT_TRUE(carrier->addTimedEffect(data, 4.f, 0.5f, carrier, nullptr, nullptr, TEF_None));
    const float dts[] = {0.05f, 0.07f, 0.11f, 0.05f, 0.13f};
    int calls = 0;
    while (carrier->timedEffectCount() > 0 && calls < 1000)
        carrier->tick(dts[calls++ % 5]);
    ASSERT_EQ(carrier->timedEffectCount(), 0u);
    float total = 0;
    int ticks = 0;
    for (const Seen& s : seen) {
        if (s.what != 'T')
            continue;
        ++ticks;
        total += s.time;
        EXPECT_LE(s.time, 0.25f + 1e-6f);
    }
    EXPECT_NEAR(total, 4.f, 1e-4f);
    EXPECT_GE(ticks, 16);
    EXPECT_EQ(seen.front().what, 'A');
    EXPECT_EQ(seen.back().what, 'D');
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Seen{'D', 0}), 1);
}

TEST_F(TimedEffects, ATickThatDisablesEndsTheEffectAfterThatStep)
{
    tickAnswer = ESC_DISABLE;
    timed_effect effect(data, nullptr, carrier, 10, 0, nullptr, nullptr, TEF_None);
    EXPECT_TRUE(effect.tick(0.3f));
    EXPECT_EQ(seen, (std::vector<Seen>{{'A', 0}, {'T', 0.25f}, {'D', 0}}));
}

// A negative duration or no effect at all is refused; an OnActive that already ran is not undone.
TEST_F(TimedEffects, CarriersRefuseEffectsBornFinished)
{
    EXPECT_FALSE(carrier->addTimedEffect(data, -1.f, 0, carrier, nullptr, nullptr, TEF_None));
    EXPECT_EQ(seen, (std::vector<Seen>{{'A', 0}}));
    EXPECT_FALSE(carrier->addTimedEffect(effect_data{}, 5.f, 0, carrier, nullptr, nullptr, TEF_None));
    EXPECT_TRUE(carrier->addTimedEffect(data, 0.f, 0, carrier, nullptr, nullptr, TEF_None));
    EXPECT_EQ(carrier->timedEffectCount(), 1u);
    carrier->tick(0.1f);
    EXPECT_EQ(carrier->timedEffectCount(), 0u);
}

// A dying carrier ends the effects that have started (OnDeactive, then OnDestruct), not those still waiting,
// and nothing at all while the galaxy is torn down.
TEST_F(TimedEffects, ADyingCarrierEndsTheEffectsThatStarted)
{
    carrier->addTimedEffect(data, 5.f, 0, carrier, nullptr, nullptr, TEF_None);
    carrier->addTimedEffect(data, 5.f, 3.f, carrier, nullptr, nullptr, TEF_None);
    seen.clear();
    carrier->kill(false);
    EXPECT_EQ(seen, (std::vector<Seen>{{'D', 0}, {'S', 0}}));

    CountingObject* other = addObject(g->getSystem(0), {});
    other->addTimedEffect(data, 5.f, 0, other, nullptr, nullptr, TEF_None);
    seen.clear();
    universeState.galaxyTearingDown.store(true);
    other->kill(true);
    universeState.galaxyTearingDown.store(false);
    EXPECT_TRUE(seen.empty());
}

// Effects a system gives end when the carrier leaves it: OnDeactive once, never again when the carrier dies before
// the next tick frees them.
TEST_F(TimedEffects, ParentEffectsEndOnceWhenTheCarrierLeaves)
{
    g->getSystem(0)->addEffect(data);
    CountingObject* ship = addObject(g->getSystem(0), {});
    ASSERT_EQ(ship->timedEffectCount(), 1u);
    ship->tick(0.1f); // past the system's short delay: started
    seen.clear();
    ship->setParent(g->getSystem(1));
    EXPECT_EQ(seen, (std::vector<Seen>{{'D', 0}}));
    ship->kill(false);
    EXPECT_EQ(seen, (std::vector<Seen>{{'D', 0}})) << "an ended effect is not ended twice";
    g->getSystem(0)->removeEffect(L"probe");
}

TEST_F(TimedEffects, ADyingStarsBlastReachesEachNeighbourAfterItsDistance)
{
    loadEffects("Name: star_damage\nTick: AddAmount(1, \"Blast\")\n");
    appState.gameStarted.store(true);
    auto* star = new objStar();
    star->setParent(g->getSystem(0));
    CountingObject* near = addObject(g->getSystem(0), {50, 0, 0});
    CountingObject* far = addObject(g->getSystem(0), {0, 0, 150});
    for (auto* o : {near, far, carrier})
        o->getOrCreateState(L"Blast").max = 1000;
    star->kill(false);
    ASSERT_EQ(near->timedEffectCount(), 1u);
    ASSERT_EQ(far->timedEffectCount(), 1u);
    // Delays of 1 s and 3 s, then 10 s of blast each: 40 quarter steps.
    for (int i = 0; i < 11 * 4; ++i)
        near->tick(0.25f), far->tick(0.25f);
    EXPECT_EQ(near->timedEffectCount(), 0u);
    EXPECT_EQ(far->timedEffectCount(), 1u);
    EXPECT_FLOAT_EQ(near->getOrCreateState(L"Blast").val, 40);
    for (int i = 0; i < 2 * 4; ++i)
        far->tick(0.25f);
    EXPECT_EQ(far->timedEffectCount(), 0u);
    EXPECT_FLOAT_EQ(far->getOrCreateState(L"Blast").val, 40);
}

}
