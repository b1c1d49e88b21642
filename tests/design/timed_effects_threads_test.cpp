// Timed effects on many objects ticked by four processing threads at once, which also make and free effects from
// the shared pool as they go: every effect starts once, ends once and runs exactly its duration in steps.
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "tests/design/effects_fixture.h"
#include "universe/system_processing.h"

using namespace qvtest;

namespace {

class TimedEffectThreads : public EffectsTest {
protected:
    float stateOf(generic_object* object, const wchar_t* name) { return object->getOrCreateState(name).val; }
};

TEST_F(TimedEffectThreads, FourThreadsLoseAndDoubleNoStep)
{
    loadEffects("Name: Clock\nTick: GenerateNoCargo(\"Time\", 1)\n"
                "OnActive: AddAmount(1, \"Started\")\nOnDeactive: AddAmount(1, \"Ended\")\n"
                "Name: Blink\nTick: AddAmount(1, \"BlinkSteps\")\nOnDeactive: AddAmount(1, \"BlinkEnds\")\n");
    const effect_data clock{findEffectByName(L"Clock"), {}};
    const effect_data blink{findEffectByName(L"Blink"), {}};
    std::vector<irr::core::vector3df> at;
    for (int s = 0; s < 16; ++s)
        at.push_back({float(s) * 1000.f, 0, 0});
    objGalaxy& g = makeGalaxy(at);
    std::vector<CountingObject*> objects;
    std::vector<int> blinks; // per object: written only by the thread that ticks it
    const int perSystem = 60;
    blinks.resize(16 * perSystem);
    for (int s = 0; s < 16; ++s) {
        for (int k = 0; k < perSystem; ++k) {
            CountingObject* o = addObject(g.getSystem(unsigned(s)), {float(k), 0, 0});
            for (const wchar_t* name : {L"Time", L"Started", L"Ended", L"BlinkSteps", L"BlinkEnds"})
                o->getOrCreateState(name).max = 1e9f;
            const float duration = 2.f + float(k % 7) * 0.3f, delay = float(k % 3) * 0.15f;
            ASSERT_TRUE(o->addTimedEffect(clock, duration, delay, o, nullptr, nullptr, TEF_None));
            int& made = blinks[objects.size()];
            // Short effects made and freed on the worker threads while the others run.
            o->onTick = [&made, blink](CountingObject& self, float) {
                if (self.ticks.load(std::memory_order_relaxed) % 3 == 0 &&
                    self.addTimedEffect(blink, 0.5f, 0, &self, nullptr, nullptr, TEF_None))
                    ++made;
            };
            objects.push_back(o);
        }
    }
    startSystemProcessing(g, 4);
    ASSERT_EQ(g.getWorkers().size(), 4u);
    double now = 0;
    for (int i = 0; i < 70; ++i) { // 7 seconds, in the uneven frames of a running game
        setGameTime(now += 0.06 + (i % 4) * 0.02);
        waitUntilIdle(g);
    }
    for (CountingObject* o : objects)
        o->onTick = nullptr;
    for (int i = 0; i < 20; ++i) { // the last blinks run out
        setGameTime(now += 0.1);
        waitUntilIdle(g);
    }
    pauseSystemProcessing(g);
    for (size_t n = 0; n < objects.size(); ++n) {
        CountingObject* o = objects[n];
        const int k = int(n % perSystem);
        EXPECT_EQ(o->timedEffectCount(), 0u) << n;
        EXPECT_EQ(stateOf(o, L"Started"), 1) << n;
        EXPECT_EQ(stateOf(o, L"Ended"), 1) << n;
        EXPECT_NEAR(stateOf(o, L"Time"), 2.f + float(k % 7) * 0.3f, 1e-4) << n;
        EXPECT_EQ(stateOf(o, L"BlinkEnds"), float(blinks[n])) << n;
        EXPECT_GE(stateOf(o, L"BlinkSteps"), float(blinks[n])) << n;
        EXPECT_GT(blinks[n], 0) << n;
    }
    resumeSystemProcessing(g);
}

}
