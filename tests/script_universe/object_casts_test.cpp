// Casts between `Object` and its subtypes: implicit and explicit, each succeeding exactly for the object's class,
// failing to null without an exception, and keeping the reference counts balanced.
#include <gtest/gtest.h>

#include <angelscript.h>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_universe/universe_scripts_fixture.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"

using namespace AngelScript;

namespace qvtest {
namespace {

using ObjectCasts = UniverseScripts;

// One script function body and the int it must return. `ship`, `planet` and `sys` are already in
// scope for the body.
struct CastCase {
    const char* body;
    int expected;
};

TEST_F(ObjectCasts, EachCastSucceedsForItsClassAndGivesNullOtherwise)
{
    // Where a body checks several things, each adds its own power of two, so the sum names the
    // part that failed. The getParent() row expects 7 = 1 + 2 + 4: the parent casts to System,
    // casts to Galaxy, and comes back from toObject() as the same handle. A result of 5 would mean
    // that only the Galaxy cast gave null.
    const CastCase cases[] = {
        {"HulledObj@ h = ship; return h is null ? 0 : 1;", 1},
        {"HulledObj@ h = planet; return h is null ? 0 : 1;", 0},
        {"Planet@ p = planet; Object@ back = p; return back is planet ? 1 : 0;", 1},
        {"return (ship.toPlanet() is null ? 1 : 0) + (planet.toPlanet() is null ? 0 : 2);", 3},
        {"return (sys.toStar() is null ? 1 : 0) + (sys.toOddity() is null ? 2 : 0) + (sys.toHulledObj() is null ? 4 : 0);", 7},
        {"System@ s = sys; return s is null ? 0 : 1;", 1},
        {"return sys.toGalaxy() is null ? 1 : 0;", 1},
        {"Object@ g = sys.getParent(); System@ s = g.toSystem(); Galaxy@ gal = g; return (s is null ? 0 : 1) + (gal is null ? 0 : 2) + (s.toObject() is g ? 4 : 0);", 7},
        {"HulledObj@ h = cast<HulledObj>(ship); return h is null ? 0 : 1;", 1},
        {"const Object@ c = ship; const HulledObj@ h = c.toHulledObj(); const Object@ again = h.toObject(); return again is c ? 1 : 0;", 1},
        {"Object@ none = null; HulledObj@ h = none; return h is null ? 1 : 0;", 1},
    };
    // Taken before the first script and compared after the eleven cases have run on both engines.
    // A reference leaked or released twice by one cast therefore shows up as a difference at the
    // end, though not which case caused it.
    const int shipRefs = ship->getRefCount(), planetRefs = planet->getRefCount(), homeRefs = home->getRefCount();
    for (bool server : {true, false}) {
        for (const CastCase& c : cases) {
            SCOPED_TRACE(c.body);
            std::string exception;
            EXPECT_EQ(run(server, c.body, &exception), c.expected) << (server ? "server" : "client");
            // A cast that fails must be an ordinary null, so the rows expecting null are held to
            // this as well.
            EXPECT_EQ(exception, "");
        }
    }
    EXPECT_EQ(ship->getRefCount(), shipRefs) << "every cast's reference is given back";
    EXPECT_EQ(planet->getRefCount(), planetRefs);
    EXPECT_EQ(home->getRefCount(), homeRefs);
}

// The server's own declarations do not exist on the client engine: a script there does not build.
TEST_F(ObjectCasts, ServerOnlyDeclarationsDoNotBuildOnTheClient)
{
    // Each body is valid script syntax, and the wrapper below declares `planet` as an Object
    // handle, so the undeclared method is what the build has to fail on.
    for (const char* body : {"planet.destroy(); return 0;", "planet.setOwner(null); return 0;",
                             "return planet.findState(\"Ore\") is null ? 0 : 1;"}) {
        SCOPED_TRACE(body);
        // asGM_ALWAYS_CREATE replaces a module of the same name, so each body is compiled alone
        // and an earlier failure can't carry over.
        asIScriptModule* module = scriptState.clientEngine->GetModule("client", asGM_ALWAYS_CREATE);
        const std::string code = std::string("int f(Object@ planet) {") + body + "}";
        module->AddScriptSection("client", code.c_str());
        // Build() reports failure with a negative code.
        EXPECT_LT(module->Build(), 0);
    }
}

// A handle keeps the object's memory after it is destroyed; the script then sees it as no longer valid.
TEST_F(ObjectCasts, AHeldPlanetOutlivesItsDestruction)
{
    // The handle lives in a script global, so it persists between the separate calls to keep(),
    // check() and drop(). One context is prepared again for each call after the previous one has
    // finished.
    asIScriptModule* module = scriptState.serverEngine->GetModule("keeper", asGM_ALWAYS_CREATE);
    module->AddScriptSection("keeper", "Planet@ kept;\n"
                                       "void keep(Object@ o) { @kept = o; }\n"
                                       "int check() { return kept.toObject().isValid() ? 1 : 0; }\n"
                                       "void drop() { @kept = null; }\n");
    ASSERT_GE(module->Build(), 0) << log();
    asIScriptContext* context = scriptState.serverEngine->CreateContext();
    context->Prepare(module->GetFunctionByDecl("void keep(Object@)"));
    planet->addRef(); // the reference the script's parameter owns
    context->SetArgObject(0, planet);
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
    // Killed while `kept` still refers to it. The check() call that follows goes through that
    // handle, so it reads the object's memory after destruction and must get 0 from isValid().
    planet->kill(true);
    context->Prepare(module->GetFunctionByDecl("int check()"));
    ASSERT_EQ(context->Execute(), asEXECUTION_FINISHED);
    EXPECT_EQ(context->GetReturnDWord(), 0u);
    // Gives up the script's handle explicitly, while the engine and the context are still there to
    // run it.
    context->Prepare(module->GetFunctionByDecl("void drop()"));
    EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
    context->Release();
    // Once the handle is dropped the object may be freed, so the fixture's pointer is cleared to
    // keep later code from using it.
    planet = nullptr;
}

} // namespace
} // namespace qvtest
