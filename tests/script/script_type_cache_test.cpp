// The per-engine type cache behind passBorrowedObject: two engines that give the same type id to a counted and an
// uncounted type each add references by their own type, whichever engine filled its cache first.
#include <angelscript.h>

#include <gtest/gtest.h>

#include <string>

#include "script/script_contexts.h"
#include "script/internal/script_type_cache.h"

using namespace AngelScript;

namespace {

// One object of either type: `Counted` counts its references through it, `Plain` (no counting) must never touch it.
struct Thing {
    int references = 1;
};
void addRef(Thing* thing) { ++thing->references; }
void release(Thing* thing) { --thing->references; }

// An engine whose first registered type is `first`: two engines with opposite orders give each id to both types.
// Its one script function takes a handle of type `taken`.
class TypedEngine {
public:
    TypedEngine(bool countedFirst, const char* taken) : engine(asCreateScriptEngine())
    {
        if (countedFirst) {
            registerCounted();
            registerPlain();
        } else {
            registerPlain();
            registerCounted();
        }
        asIScriptModule* module = engine->GetModule("m", asGM_ALWAYS_CREATE);
        const std::string text = std::string("void take(") + taken + "@ thing) {}";
        module->AddScriptSection("m", text.c_str());
        EXPECT_GE(module->Build(), 0);
        function = module->GetFunctionByName("take");
        context = engine->CreateContext();
    }
    ~TypedEngine()
    {
        context->Release();
        engine->ShutDownAndRelease();
    }
    TypedEngine(const TypedEngine&) = delete;
    TypedEngine& operator=(const TypedEngine&) = delete;

    int typeIdOf(const char* declaration) const { return engine->GetTypeIdByDecl(declaration); }

    // Hands the thing to the function as a borrowed object and runs it; the references seen before the run.
    int passAndRun(Thing& thing)
    {
        EXPECT_GE(context->Prepare(function), 0);
        passBorrowedObject(context, 0, &thing);
        const int during = thing.references;
        EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
        return during;
    }

    asIScriptEngine* engine;

private:
    void registerCounted()
    {
        engine->RegisterObjectType("Counted", 0, asOBJ_REF);
        engine->RegisterObjectBehaviour("Counted", asBEHAVE_ADDREF, "void f()", asFUNCTION(addRef),
                                        asCALL_CDECL_OBJLAST);
        engine->RegisterObjectBehaviour("Counted", asBEHAVE_RELEASE, "void f()", asFUNCTION(release),
                                        asCALL_CDECL_OBJLAST);
    }
    void registerPlain() { engine->RegisterObjectType("Plain", 0, asOBJ_REF | asOBJ_NOCOUNT); }

    asIScriptFunction* function = nullptr;
    asIScriptContext* context = nullptr;
};

TEST(ScriptTypeCache, EachEngineAddsReferencesByItsOwnTypes)
{
    // Whichever engine fills its cache first, the other still answers by its own registration.
    for (const bool countingEngineFirst : {true, false}) {
        SCOPED_TRACE(countingEngineFirst ? "counting engine first" : "plain engine first");
        TypedEngine counting(true, "Counted");
        TypedEngine plain(false, "Plain");
        ASSERT_EQ(counting.typeIdOf("Counted"), plain.typeIdOf("Plain")) << "the fixture needs one id for both";
        Thing counted, uncounted;
        for (int round = 0; round < 2; ++round) { // the second round is served from the caches
            SCOPED_TRACE(round);
            if (countingEngineFirst) {
                EXPECT_EQ(counting.passAndRun(counted), 2) << "the callee's reference is added";
                EXPECT_EQ(plain.passAndRun(uncounted), 1) << "an uncounted type is not counted";
            } else {
                EXPECT_EQ(plain.passAndRun(uncounted), 1) << "an uncounted type is not counted";
                EXPECT_EQ(counting.passAndRun(counted), 2) << "the callee's reference is added";
            }
            EXPECT_EQ(counted.references, 1) << "the callee released what it was given";
            EXPECT_EQ(uncounted.references, 1);
        }
        EXPECT_EQ(cachedTypeInfo(counting.engine, counting.typeIdOf("Counted@")),
                  counting.engine->GetTypeInfoByName("Counted"));
        EXPECT_EQ(cachedTypeInfo(plain.engine, plain.typeIdOf("Plain@")), plain.engine->GetTypeInfoByName("Plain"));
    }
}

// An engine made where a destroyed one was (the allocator gives the address back) must not find that one's types.
TEST(ScriptTypeCache, AnEngineAfterADestroyedOneStartsEmpty)
{
    for (int engine = 0; engine < 4; ++engine) {
        const bool counted = engine % 2 == 0;
        SCOPED_TRACE(engine);
        TypedEngine typed(counted, counted ? "Counted" : "Plain");
        Thing thing;
        EXPECT_EQ(typed.passAndRun(thing), counted ? 2 : 1);
        EXPECT_EQ(thing.references, 1);
    }
}

TEST(ScriptTypeCache, UnknownAndPrimitiveIdsHaveNoType)
{
    TypedEngine typed(true, "Counted");
    EXPECT_EQ(cachedTypeInfo(typed.engine, asTYPEID_INT32), nullptr);
    EXPECT_EQ(cachedTypeInfo(typed.engine, 4000 | asTYPEID_APPOBJECT), nullptr) << "never given";
    EXPECT_EQ(cachedTypeInfo(typed.engine, 0x03000000 | asTYPEID_APPOBJECT), nullptr) << "beyond the table";
    EXPECT_EQ(cachedTypeInfo(nullptr, typed.typeIdOf("Counted")), nullptr);
}

} // namespace
