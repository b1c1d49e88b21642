// The script hooks of modules "planet" and "ship": found by their declarations, called with the objects, able to
// veto while a game runs, and harmless when they fail or are missing.
#include <angelscript.h>

#include "app/app_state.h"
#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "tests/universe/object_links_fixture.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_hooks.h"

using namespace AngelScript;
using namespace qvtest;

namespace {

// What the scripts report through note(), in call order. It is global because the engine calls
// note as a plain C function with no object to carry state.
std::vector<float> noted;
void note(float value) { noted.push_back(value); }

// Adapters for the engine, which passes the object as first argument. Script handles thereby use
// the object's own reference count, so a handle that is not given back shows in getRefCount().
template <class T>
void addReference(T* object)
{
    object->addRef();
}
template <class T>
void releaseReference(T* object)
{
    releaseObject(object);
}

// A type registered with asOBJ_REF needs both behaviours before handles to it can be used, so they
// are added together here.
template <class T>
void registerCounted(asIScriptEngine* engine, const char* name)
{
    engine->RegisterObjectType(name, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(name, asBEHAVE_ADDREF, "void f()", asFUNCTION(addReference<T>),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour(name, asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseReference<T>),
                                    asCALL_CDECL_OBJFIRST);
}

// veto refuses whatever its hooks are asked about, while vetoOwner refuses just the owner change
// and lets destruction pass. Hooks are found by declaration, so these signatures must stay as they
// are.
const char* const planetModule = "bool veto = false;\n"
                                 "bool vetoOwner = false;\n"
                                 "void tick(Planet@ p, float s) { note(s); }\n"
                                 "bool onRepair(Planet@ p, float a) { return veto; }\n"
                                 "bool onDamage(Planet@ p, Event@ e) { return veto; }\n"
                                 "bool onOwnerChange(Planet@ p, Empire@ a, Empire@ b) { return veto || vetoOwner; }\n"
                                 "bool onDestroy(Planet@ p, bool silent) { return veto; }\n";

// The numbers noted tell the calls apart: onCreate gives -1 or 1 for a null or given second
// object, onReparent 0 or 2 for a null or given old parent. In onDestroy a silent death ends in "s
// is null", which is false for the ship passed in, so the result is false even with veto set.
const char* const shipModule = "bool veto = false;\n"
                               "bool vetoOwner = false;\n"
                               "void onCreate(HulledObj@ s, Object@ b) { note(b is null ? -1 : 1); }\n"
                               "bool onOwnerChange(HulledObj@ s, Empire@ a, Empire@ b) { return veto || vetoOwner; }\n"
                               "bool onDestroy(HulledObj@ s, bool silent) {\n"
                               "  if (silent) { Object@ none; return none is none && veto && s is null; }\n"
                               "  return veto;\n"
                               "}\n"
                               "void onReparent(HulledObj@ s, Object@ a, Object@ b) { note(a is null ? 0 : 2); }\n"
                               "void tick(HulledObj@ s, float t) { note(t); }\n";

// Compiles two small script modules into a real server engine and lets the object code call them.
// A test steers the hooks' answers through setVeto, acts on a planet or ship, then checks the
// object's state or the values in noted.
class ObjectHooks : public ObjectLinksTest {
protected:
    void SetUp() override
    {
        ObjectLinksTest::SetUp();
        setUpScriptEngines(false);
        registerCounted<generic_object>(scriptState.serverEngine, "Object");
        registerCounted<objHabitation>(scriptState.serverEngine, "Planet");
        registerCounted<objHulled>(scriptState.serverEngine, "HulledObj");
        // Registered without reference counting, so these two need no add and release behaviours.
        scriptState.serverEngine->RegisterObjectType("Empire", 0, asOBJ_REF | asOBJ_NOCOUNT);
        scriptState.serverEngine->RegisterObjectType("Event", 0, asOBJ_REF | asOBJ_NOCOUNT);
        scriptState.serverEngine->RegisterGlobalFunction("void note(float)", asFUNCTION(note), asCALL_CDECL);
        initThreadData(); // this thread's contexts from the new engines
        build("planet", planetModule);
        build("ship", shipModule);
        // Binding looks the functions up in the modules, so it must follow both builds; the types
        // and note() come earlier still, as the scripts name them.
        bindObjectScriptHooks();
        noted.clear();
        armor = &newDef(L"Armor");
    }
    void TearDown() override
    {
        // Unbound first, so that the objects destroyed in the base's TearDown do not call into
        // scripts. The thread's contexts are then freed before the engines they came from, and new
        // thread data is made for whatever runs next.
        unbindObjectScriptHooks();
        ObjectLinksTest::TearDown();
        freeThreadData();
        releaseScriptEngines();
        initThreadData();
    }
    void build(const char* name, const char* text)
    {
        // Replaces a module of the same name, so no globals remain from an earlier build.
        asIScriptModule* module = scriptState.serverEngine->GetModule(name, asGM_ALWAYS_CREATE);
        module->AddScriptSection(name, text);
        ASSERT_GE(module->Build(), 0) << name;
    }
    void setVeto(const char* module, bool on, const char* variable = "veto")
    {
        // Writes straight into the script's global, so the next hook call sees the value without a
        // rebuild. The name must be that of a bool in the module.
        asIScriptModule* m = scriptState.serverEngine->GetModule(module);
        *static_cast<bool*>(m->GetAddressOfGlobalVar(m->GetGlobalVarIndexByName(variable))) = on;
    }
    objHabitation* planet()
    {
        auto* p = new objHabitation(nullptr, empires.one());
        p->setParent(system(0));
        p->getOrCreateState(L"Damage").max = 100;
        p->modPopulation(empires.one(), 5);
        return p;
    }
    objHulled* ship()
    {
        auto* s = new objHulled(nullptr, empires.one(), FakeDesign::as(&layoutOf({armor})));
        s->setParent(system(0));
        s->getOrCreateState(L"Control").val = 1;
        return s;
    }

    FakeDef* armor;
};

// Each veto while a game runs: true keeps the planet as it was, false lets the change happen.
TEST_F(ObjectHooks, APlanetsHooksCanRefuseWhatWasAboutToHappen)
{
    struct Case {
        const char* what;
        std::function<bool(objHabitation*)> happened; // runs the operation, says whether it took effect
    } cases[] = {
        {"repair", [](objHabitation* p) {
             p->getOrCreateState(L"Damage").val = 10;
             // If allowed, damage falls from 10 to below 10; if refused, it stays at 10.
             p->repair(4);
             return p->findState(L"Damage")->val < 10;
         }},
        {"damage", [](objHabitation* p) {
             FakeEvent e{nullptr, nullptr, 5};
             p->damage(FakeDesign::as(e));
             return p->findState(L"Damage")->val > 0;
         }},
        {"owner change", [this](objHabitation* p) {
             p->setOwner(empires.two());
             return p->getOwner() == empires.two();
         }},
        {"destruction", [](objHabitation* p) {
             // Keeps the memory alive, so that isValid() can be asked after the kill.
             heldPointer keep(p);
             p->kill(false);
             return !p->isValid();
         }},
    };
    for (bool veto : {true, false}) {
        setVeto("planet", veto);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (veto ? ", vetoed" : ", allowed"));
            objHabitation* p = planet();
            // The baseline for a planet that survives: handles passed to the hook must have been
            // released by the time it returns.
            const int refs = p->getRefCount();
            EXPECT_EQ(c.happened(p), !veto) << c.what << (veto ? " vetoed" : "");
            if (p->isValid()) {
                EXPECT_EQ(p->getRefCount(), refs) << "the script gave back every reference it was handed";
                p->kill(true);
            }
        }
    }
}

// A dying object leaves its owner whatever the hook says: a refusal would leave it registered after its death.
TEST_F(ObjectHooks, ADyingObjectCannotRefuseToLoseItsOwner)
{
    // Both are made before the vetoes are set; made under one, a ship would start without the
    // owner it is meant to lose.
    objHabitation* p = planet();
    objHulled* s = ship();
    setVeto("planet", true, "vetoOwner");
    setVeto("ship", true, "vetoOwner");
    heldPointer keepPlanet(p), keepShip(s);
    p->kill(false);
    s->kill(false);
    EXPECT_FALSE(p->isValid());
    EXPECT_FALSE(s->isValid());
    EXPECT_EQ(p->getOwner(), nullptr);
    EXPECT_EQ(s->getOwner(), nullptr);
    EXPECT_FALSE(empires.registered[empires.one()].count(p));
    EXPECT_FALSE(empires.registered[empires.one()].count(s));
}

TEST_F(ObjectHooks, OutsideAGameOwnerChangesAndDestructionAreNotAsked)
{
    setVeto("planet", true);
    setVeto("ship", true);
    appState.gameStarted.store(false);
    objHabitation* p = planet();
    p->setOwner(empires.two());
    EXPECT_EQ(p->getOwner(), empires.two());
    objHulled* s = ship();
    s->setOwner(empires.two());
    EXPECT_EQ(s->getOwner(), empires.two());
    heldPointer keep(s);
    s->kill(false);
    EXPECT_FALSE(s->isValid());
}

TEST_F(ObjectHooks, ThePlanetTickHookRunsTenTimesASecondWithTheGatheredTime)
{
    objHabitation* p = planet();
    // Six steps of 0.05 gather to 0.1 at each second step, which gives three calls of about 0.1.
    for (int i = 0; i < 6; ++i)
        advance(p, 0.05f);
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_NEAR(noted[0], 0.1f, 1e-5f);
}

TEST_F(ObjectHooks, ShipsAreToldOfCreationReparentingAndEveryTick)
{
    objHulled* s = ship();
    // Just the reparenting is noted: constructing a ship does not run its create hook, which is
    // why the test calls that itself below.
    EXPECT_EQ(noted, (std::vector<float>{0})) << "entering its first parent from none";
    noted.clear();
    runShipCreateHook(s, nullptr);
    runShipCreateHook(s, system(0));
    EXPECT_EQ(noted, (std::vector<float>{-1, 1}));
    noted.clear();
    // Two steps give two calls with their own times; nothing is gathered as it is for planets.
    advance(s, 0.05f);
    advance(s, 0.02f);
    ASSERT_EQ(noted.size(), 2u);
    EXPECT_NEAR(noted[1], 0.02f, 1e-5f);
    noted.clear();
    s->setParent(system(1));
    EXPECT_EQ(noted, (std::vector<float>{2}));
    EXPECT_TRUE(hasShipTickHook());
}

TEST_F(ObjectHooks, AShipsVetoKeepsItAndAFailingHookDoesNot)
{
    objHulled* s = ship();
    setVeto("ship", true);
    s->setOwner(empires.two());
    EXPECT_EQ(s->getOwner(), empires.one());
    // Made with veto already on, whereas s had its owner before that.
    objHulled* unowned = ship();
    EXPECT_EQ(unowned->getOwner(), nullptr) << "a ship made while the game runs can refuse its first owner";
    EXPECT_EQ(empires.stat(empires.one(), "Ship"), 1.0) << "and nothing counts it";
    s->kill(false);
    EXPECT_TRUE(s->isValid()) << "vetoed";
    heldPointer keep(s);
    s->kill(true); // the hook reads a null handle: the call fails, and a failure does not veto
    EXPECT_FALSE(s->isValid());
}

TEST_F(ObjectHooks, WithoutTheModulesNoHookRuns)
{
    scriptState.serverEngine->DiscardModule("planet");
    scriptState.serverEngine->DiscardModule("ship");
    // Binds again after the discard, so the functions found in SetUp are replaced by none.
    bindObjectScriptHooks();
    EXPECT_FALSE(hasShipTickHook());
    objHabitation* p = planet();
    objHulled* s = ship();
    // Longer than the tenth of a second a planet gathers, so a bound tick hook would have run. The
    // reparenting in ship() would have left a note too.
    advance(p, 0.2f);
    advance(s, 0.2f);
    EXPECT_TRUE(noted.empty());
    s->kill(false);
    EXPECT_EQ(registeredObjectCount(), 4u) << "the galaxy, two systems and the planet";
}

} // namespace
