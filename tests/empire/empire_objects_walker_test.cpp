// The script walker of an empire's objects: the name filter, the count, a walk that outlives an object leaving the
// empire, and the locks it holds.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <set>
#include <string>

#include "empire/universe_empire_link.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "tests/empire/diplomacy_fixture.h"
#include "tests/empire/empire_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_names.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// The universe interface's object type, as far as the walker needs it: counted, with its name.
void grabObject(generic_object* object) { object->addRef(); }
// Script handles count references on the real object, so a handle that a script still holds keeps
// the object alive even after it has left the empire.
void dropObject(generic_object* object) { releaseObject(object); }
// The method returns a handle, so the reference that the new string starts with passes to the
// script, which releases it.
ScriptString* objectName(const generic_object* object) { return new ScriptString(object->name); }

// The type has to be known to the engine before anything that mentions Object@ is registered,
// which is why SetUp adds this function for the objectTypes phase.
void registerObjectStandIn(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Object", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("Object", asBEHAVE_ADDREF, "void f()", asFUNCTION(grabObject),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("Object", asBEHAVE_RELEASE, "void f()", asFUNCTION(dropObject),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Object", "string@ getName() const", asFUNCTION(objectName), asCALL_CDECL_OBJFIRST);
}

// Counts how many of the two locks are held, not how many holders they have: a lock with a reader
// or a writer adds 1, so the result lies between 0 and 2.
int heldLocks()
{
    int held = 0;
    for (RWLock* lock : {&getEmpireByID(1)->memberLock(lockObjects), &universeState.objectNamesLock})
        held += lock->writerCount() + lock->readerCount() > 0 ? 1 : 0;
    return held;
}

// The script function takes just the object, so the receiving empire is handed over here; the test
// must set it before the script runs.
empire* rivalEmpire = nullptr;
// An Object@ argument reaches a native function with a reference of its own, which the function
// has to give back. Without the release the object would never be freed.
void giveAway(generic_object* object)
{
    object->setOwner(rivalEmpire);
    releaseObject(object);
}

class EmpireObjectsWalk : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        installUniverseEmpireLink();
        setUpEmpireEngines([] { addEngineRegistrar(ScriptPhase::objectTypes, registerObjectStandIn); });
        empires = std::make_unique<GameEmpires>();
        owner = empires->add(1, L"Vask");
        galaxy = &makeGalaxy({{0, 0, 0}});
    }
    // The universe goes first, while the empire that owns its objects still exists; the empires
    // follow, then the engines, and the link is taken out last.
    void TearDown() override
    {
        UniverseTest::TearDown();
        empires.reset();
        releaseEmpireEngines();
        empireLink.install(nullptr);
    }

    generic_object* owned(const wchar_t* name)
    {
        CountingObject* object = addObject(galaxy->getSystem(0), {});
        object->name = name;
        object->setOwner(owner);
        return object;
    }

    // The names the walk lists (in its own order, so compared as a set), after the filter given.
    std::multiset<std::string> walk(const std::string& filter)
    {
        // The filter is pasted into the script's string literal as it is, so a quote or a
        // backslash in it would break the snippet. With a filter that matches nothing, the first
        // getObject has to give null instead of an exception, since the loop tests its result at
        // once.
        const std::string code = "int f() { EmpireObjects list; list.setFilter(\"" + filter +
                                 "\"); list.prepare(getEmpireByID(1));\n"
                                 "for (Object@ o = list.getObject(); o !is null; @o = list.nextObject() ? "
                                 "list.getObject() : null) note(o.getName());\n"
                                 "return list.getCount(); }\n";
        // A test may walk several times, and notes left from an earlier walk would be mixed into
        // this one's names.
        clearScriptNotes();
        const SnippetRun run = runSnippet(scriptState.serverEngine, code);
        EXPECT_TRUE(run.built) << log.text();
        EXPECT_EQ(run.exception, "");
        // The 6 is fixed, so this helper suits a test that gives the empire exactly six objects.
        EXPECT_EQ(run.value, 6) << "the count ignores the filter";
        const std::vector<std::string> names = scriptNotes();
        // A multiset keeps repeats, so an object listed twice makes the comparison fail.
        return {names.begin(), names.end()};
    }

    LogCapture log;
    std::unique_ptr<GameEmpires> empires;
    empire* owner = nullptr;
};

// A name matches when it holds the filter anywhere, ASCII letters of either case being equal.
TEST_F(EmpireObjectsWalk, TheFilterMatchesANameThatHoldsItInAnyCase)
{
    for (const wchar_t* name : {L"Red Star", L"star base", L"Nova STAR", L"Star", L"Sta", L"Comet"})
        owned(name);
    struct Case {
        const char* filter;
        std::multiset<std::string> names;
    };
    // A space is a character like any other: "d s" is found across the gap in "Red Star", while
    // "starbase" does not match "star base". "Sta" is too short to hold "star", just as "Comet"
    // cannot hold "Comets".
    const Case cases[] = {
        {"", {"Red Star", "star base", "Nova STAR", "Star", "Sta", "Comet"}},
        {"star", {"Red Star", "star base", "Nova STAR", "Star"}},
        {"STA", {"Red Star", "star base", "Nova STAR", "Star", "Sta"}},
        {"d s", {"Red Star"}},
        {"starbase", {}},
        {"Comets", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(walk(c.filter), c.names) << "filter \"" << c.filter << "\"";
}

TEST_F(EmpireObjectsWalk, AnUnpreparedListSaysSoAndAPreparedOneHoldsItsLocks)
{
    owned(L"Alpha");
    const SnippetRun unprepared =
        runSnippet(scriptState.serverEngine, "int f() { EmpireObjects list; list.getObject(); return 0; }");
    EXPECT_EQ(unprepared.exception, "Attempted to access invalid object list");
    // On a list that was never prepared, getObject raises an exception but the count and the step
    // do not: they give 0 and false. A step that returned true would turn the sum into 10.
    const SnippetRun empty = runSnippet(
        scriptState.serverEngine, "int f() { EmpireObjects list; return list.getCount() + (list.nextObject() ? 10 : 0); }");
    EXPECT_EQ(empty.value, 0);

    scriptState.serverEngine->RegisterGlobalFunction("int heldLocks()", asFUNCTION(heldLocks), asCALL_CDECL);
    // The inner braces end the list's life before the second heldLocks call. The first call gives
    // 2 and the second 0, hence 2 * 10 + 0 = 20.
    const SnippetRun held = runSnippet(scriptState.serverEngine, "int f() { int inside = 0;\n"
                                                     "{ EmpireObjects list; list.prepare(getEmpireByID(1)); inside = heldLocks(); }\n"
                                                     "return inside * 10 + heldLocks(); }");
    EXPECT_EQ(held.exception, "");
    EXPECT_EQ(held.value, 20) << "the objects lock and the object-name lock, both given back at the scope's end";
}

// An object that leaves the empire during the walk moves the walk on to the next one; it is never read after.
TEST_F(EmpireObjectsWalk, AnObjectLeavingDuringTheWalkIsSkipped)
{
    empire* rival = empires->add(2, L"Tellin");
    // Nothing here relies on the order in which the walk visits the three, so the names are
    // compared as a multiset.
    generic_object* objects[] = {owned(L"a"), owned(L"b"), owned(L"c")};
    rivalEmpire = rival;
    scriptState.serverEngine->RegisterGlobalFunction("void giveAway(Object@)", asFUNCTION(giveAway), asCALL_CDECL);
    // `seen` starts at 1 because the first object is noted before the loop. The object given away
    // is the very one the walk stands on, so nextObject must find its way on from an object that
    // is no longer in the list: two more steps give 3, with no name missed or repeated.
    const SnippetRun run = runSnippet(scriptState.serverEngine, R"(int f() {
        EmpireObjects list; list.prepare(getEmpireByID(1));
        Object@ o = list.getObject();
        note(o.getName());
        giveAway(o);
        int seen = 1;
        while (list.nextObject()) {
            Object@ next = list.getObject();
            note(next.getName());
            ++seen;
        }
        return seen;
    })");
    ASSERT_TRUE(run.built) << log.text();
    EXPECT_EQ(run.exception, "");
    EXPECT_EQ(run.value, 3);
    const std::vector<std::string> names = scriptNotes();
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), (std::multiset<std::string>{"a", "b", "c"}));
    int stillOwned = 0;
    for (generic_object* object : objects)
        stillOwned += owner->ownsObject(object) ? 1 : 0;
    // Shows that the object really left during the script: without the change of owner all three
    // would still belong to the empire, and the walk would have proved nothing.
    EXPECT_EQ(stillOwned, 2);
}

}
}
