// Effects and effectors bound to script functions that reach objects through the whole program's script interface:
// what they change, what they cannot change, and the declarations they bind by.
#include <angelscript.h>

#include "design/effects/effect.h"
#include "design/effects/effector_def.h"
#include "empire/empire.h"
#include "script/script_state.h"
#include "tests/design/effects_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/entry/registered_libraries.h"
#include "tests/support/test_thread.h"
#include "tests/universe/ticking_system.h"

using namespace qvtest;
using namespace AngelScript;

namespace {

// Every library registered, as in the program; the registrations stay for the other tests of this program.
class LibraryEffectsTest : public EffectsTest {
protected:
    void SetUp() override
    {
        registerLibrariesOnce(); // first, so that the fixture hands back the program's own effect link at the end
        EffectsTest::SetUp();
    }
    void addRegistrars() override { registerLibrariesOnce(); }
    void dropRegistrars() override {}
};

class ScriptEffects : public LibraryEffectsTest {
protected:
    void SetUp() override
    {
        LibraryEffectsTest::SetUp();
        g = &makeGalaxy({{0, 0, 0}});
        obj = addObject(g->getSystem(0), {});
        target = addObject(g->getSystem(0), {10, 0, 0});
    }

    State& state(generic_object* object, const wchar_t* name) { return object->getOrCreateState(name); }

    objGalaxy* g = nullptr;
    CountingObject* obj = nullptr;
    CountingObject* target = nullptr;
};

TEST_F(ScriptEffects, ScriptFunctionsReceiveTheEventAndTheValues)
{
    setUpScripts("void hit(Event@ evt, float amount, float times) {\n"
                 "  evt.target.damage(evt.obj, amount * times);\n"
                 "  evt.custom = evt.time;\n"
                 "  evt.state = ESC_SKIP;\n"
                 "}\n"
                 "void settle(Event@ evt) { evt.target.setOwner(evt.obj.getOwner()); }\n");
    const std::string text = loadEffects("Name: Hit\nValue: a\nValue: b\nOnActive: effects::hit\n"
                                         "Name: Settle\nOnActive: effects::settle\n");
    ASSERT_EQ(text.find("error"), std::string::npos) << text;
    state(target, L"Damage").max = 100;
    effect_data hit{findEffectByName(L"Hit"), {3, 4}};
    EffectEvent event(obj, 0.5f, target);
    hit.effect->OnActive(event, hit);
    EXPECT_FLOAT_EQ(state(target, L"Damage").val, 12);
    EXPECT_FLOAT_EQ(event.custom, 0.5f);
    EXPECT_EQ(event.state, ESC_SKIP);

    GameEmpires empires;
    empire& colonists = *empires.add(3, L"Settlers");
    obj->setOwner(&colonists);
    effect_data settle{findEffectByName(L"Settle"), {}};
    settle.effect->OnActive(event, settle);
    EXPECT_EQ(target->getOwner(), &colonists);
    target->setOwner(nullptr);
    obj->setOwner(nullptr);
}

// The event's objects are read-only to scripts: a script cannot unbalance the references the event holds.
TEST_F(ScriptEffects, ScriptsCannotReplaceTheEventsObjects)
{
    setUpScripts("void keep(Event@ evt) { Object@ o = evt.obj; }\n");
    asIScriptModule* module = scriptState.serverEngine->GetModule("effects");
    const char* writes = "void w(Event@ evt) { @evt.obj = null; }";
    asIScriptFunction* compiled = nullptr;
    log.clear();
    EXPECT_LT(module->CompileFunction("write", writes, 0, 0, &compiled), 0);
    if (compiled)
        compiled->Release();
    const int before = obj->getRefCount();
    loadEffects("Name: Keep\nOnActive: effects::keep\n");
    effect_data keep{findEffectByName(L"Keep"), {}};
    {
        EffectEvent event(obj, 0.f, obj);
        keep.effect->OnActive(event, keep);
        EXPECT_EQ(obj->getRefCount(), before + 1) << "one reference for both names of one object";
    }
    EXPECT_EQ(obj->getRefCount(), before);
}

// A change between two owners reaches the effect's OnOwnerChange with both of them.
TEST_F(ScriptEffects, AnOwnerChangeReachesTheEffectsScript)
{
    setUpScripts("void changed(Event@ evt, Empire@ from, Empire@ to, float weight) {\n"
                 "  if (from !is null && to !is null) evt.target.getState(\"Changes\").val += weight;\n"
                 "}\n");
    loadEffects("Name: Watch\nValue: weight\nOnOwnerChange: effects::changed\n");
    GameEmpires empires;
    empire& first = *empires.add(1, L"First");
    empire& second = *empires.add(2, L"Second");
    target->setOwner(&first);
    effect_data watch{findEffectByName(L"Watch"), {2.5f}};
    ASSERT_TRUE(target->addTimedEffect(watch, 5.f, 0, target, nullptr, nullptr, TEF_None));
    target->setOwner(&second);
    EXPECT_FLOAT_EQ(target->getOrCreateState(L"Changes").val, 2.5f);
    target->setOwner(nullptr);
    EXPECT_FLOAT_EQ(target->getOrCreateState(L"Changes").val, 2.5f) << "losing the owner is no change between two";
}

TEST_F(ScriptEffects, ScriptFunctionTextsBindByTheirDeclaration)
{
    setUpScripts("float aim(const Object@ from, const Object@ to, const Effector@ e) { return 1; }\n"
                 "void shoot(Event@ evt, const Effector@ e, EffectorState@ s) {}\n"
                 "void bar(Event@ evt, const Effector@ e, EffectorState@ s, float &out a, float &out b) {}\n");
    const std::string text = loadEffectors("Effector: W\nCanAttack: effects::aim\nOnFire: effects::shoot\n"
                                           "Tick: effects::shoot\nProgress: effects::bar\n");
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    const effector_def* found = findEffectorByName(L"W");
    ASSERT_NE(found, nullptr);
    const effector_def& w = *found;
    ASSERT_EQ(w.canAttack.size(), 1u);
    for (uint8_t kind : {w.canAttack[0].kind, w.onFire.kind, w.tick.kind, w.progress.kind})
        EXPECT_EQ(kind, EFK_Script);
}

// Two systems: the first ticked by a processing thread of the test's own, the second by the test itself.
class ScriptEffectThreads : public LibraryEffectsTest {
protected:
    void SetUp() override
    {
        LibraryEffectsTest::SetUp();
        g = &makeGalaxy({{0, 0, 0}, {5000, 0, 0}});
        home = static_cast<solarSystem*>(g->getSystem(0));
        away = static_cast<solarSystem*>(g->getSystem(1));
        obj = addObject(home, {});
        far = addObject(away, {10, 0, 0});
        far->getOrCreateState(L"Seen").max = 1e6f;
    }

    float seen() { return far->getOrCreateState(L"Seen").val; }

    objGalaxy* g = nullptr;
    solarSystem* home = nullptr;
    solarSystem* away = nullptr;
    CountingObject* obj = nullptr;
    CountingObject* far = nullptr;
};

// A script run by the thread that ticks one system (an effect's, a ship's hook, an AI's) gives a timed effect to an
// object that another thread ticks: the effect waits for that object's own tick, in the order given, and the
// script's thread never waits for the other system's lock (the test holds it meanwhile: a wait would never end).
TEST_F(ScriptEffectThreads, AnEffectGivenToAnObjectAnotherThreadTicksWaitsForItsTick)
{
    setUpScripts("void give(Event@ evt, float n) {\n"
                 "  Effect mark(\"Mark\");\n"
                 "  mark.set(\"N\", n);\n"
                 "  evt.target.addTimedEffect(mark, 5.f, 0.f, evt.obj, null, null, TEF_None);\n"
                 "}\n"
                 "void mark(Event@ evt, float n) {\n"
                 "  State@ seen = evt.target.getState(\"Seen\");\n"
                 "  seen.val = seen.val * 10 + n;\n"
                 "}\n");
    const std::string text =
        loadEffects("Name: Give\nValue: N\nOnActive: effects::give\nName: Mark\nValue: N\nOnActive: effects::mark\n");
    ASSERT_EQ(text.find("rror"), std::string::npos) << text;
    const effect_handler* give = findEffectByName(L"Give");
    const auto giveFrom = [&](std::initializer_list<float> amounts) {
        for (float n : amounts) {
            EffectEvent event(obj, 0, far);
            give->OnActive(event, effect_data{give, {n}});
        }
    };
    {
        const TickingSystem ticking(*away); // this thread is in the middle of the far object's tick
        TestThread([&] {
            initThreadData();
            {
                const TickingSystem own(*home);
                giveFrom({1, 2, 3});
            }
            freeThreadData();
        }).join();
        EXPECT_EQ(far->timedEffectCount(), 0u) << "another thread changed the far object's effects";
        EXPECT_EQ(seen(), 0.f);
        far->tick(0.1f);
        EXPECT_EQ(far->timedEffectCount(), 3u);
        EXPECT_EQ(seen(), 123.f) << "each once, in the order given";
    }
    // Outside processing (this thread ticks nothing): at once, under the object's lock.
    giveFrom({4});
    EXPECT_EQ(far->timedEffectCount(), 4u);
    EXPECT_EQ(seen(), 1234.f);
}

}
