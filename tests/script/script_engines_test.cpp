// The engines' configuration: the JIT instructions are compiled in only when a compiler of generated code exists.
#include <angelscript.h>

#include <gtest/gtest.h>

#include "foundation/thread_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"

using namespace AngelScript;

namespace {

// Compiles nothing: each function stays interpreted, but the engines have a compiler to hand their markers to.
class IdleCompiler : public asIJITCompiler {
public:
    int CompileFunction(asIScriptFunction*, asJITFunction*) override { return asNOT_SUPPORTED; }
    void ReleaseJITFunction(asJITFunction) override {}
};

class IdleJit : public ScriptJitLink {
public:
    asIJITCompiler* createCompiler() override { return &compiler; }
    void destroyCompiler(asIJITCompiler*) override {}
    IdleCompiler compiler;
};

TEST(ScriptEngines, JitInstructionsOnlyWithACompilerOfGeneratedCode)
{
    initThreadData();
    IdleJit jit;
    struct Case {
        bool withJit;
        bool compilerInstalled;
        asPWORD expected;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        scriptJitLink.install(c.compilerInstalled ? &jit : nullptr);
        createScriptEngines(c.withJit);
        EXPECT_EQ(scriptState.serverEngine->GetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS), c.expected)
            << "with JIT " << c.withJit << ", compiler installed " << c.compilerInstalled;
        EXPECT_EQ(scriptState.clientEngine->GetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS), c.expected)
            << "with JIT " << c.withJit << ", compiler installed " << c.compilerInstalled;
        releaseScriptEngines();
    }
    scriptJitLink.install(nullptr);
    freeThreadData();
}

// References to the engine: one its own, one for every context that still exists.
int engineReferences(asIScriptEngine* engine)
{
    const int count = engine->AddRef();
    engine->Release();
    return count - 1;
}

asIScriptFunction* buildFunction(asIScriptEngine* engine, const char* text, const char* declaration)
{
    asIScriptModule* module = engine->GetModule("contexts", asGM_ALWAYS_CREATE);
    module->AddScriptSection("contexts", text);
    qvtest::LogCapture messages;
    EXPECT_GE(module->Build(), 0) << messages.text();
    return module->GetFunctionByDecl(declaration);
}

asIScriptFunction* leaf = nullptr;
bool nestedTookAnotherContext = false;
bool nestedFinished = false;

// A native that scripts call and that runs a script function itself, as a GUI event fired from a script does: the
// thread's spare context is busy running the caller.
void runNested()
{
    SpareContext spare(true);
    asIScriptContext* context = spare.get();
    nestedTookAnotherContext = context && context != asGetActiveContext();
    nestedFinished = context && context->Prepare(leaf) >= 0 && context->Execute() == asEXECUTION_FINISHED;
}

// A thread's data ends with every context it took, the spares and those taken on nested calls alike, whichever
// set-up made the engines: here the engines alone, before any library's registration.
TEST(ScriptEngines, AThreadsContextsAreReleasedWithItsData)
{
    threadContextHooks.install(nullptr);
    createScriptEngines(false);
    ASSERT_GE(scriptState.serverEngine->RegisterGlobalFunction("void runNested()", asFUNCTION(runNested), asCALL_CDECL), 0);
    asIScriptFunction* outer = buildFunction(scriptState.serverEngine, "void leaf() {}\nvoid outer() { runNested(); }\n",
                                             "void outer()");
    leaf = scriptState.serverEngine->GetModule("contexts")->GetFunctionByDecl("void leaf()");
    asIScriptFunction* click = buildFunction(scriptState.clientEngine, "bool click() { return true; }\n", "bool click()");
    ASSERT_TRUE(outer && leaf && click);
    const int serverBefore = engineReferences(scriptState.serverEngine);
    const int clientBefore = engineReferences(scriptState.clientEngine);
    nestedTookAnotherContext = nestedFinished = false;
    bool outerFinished = false, clickFinished = false;
    int serverWhileSetUp = 0;
    qvtest::TestThread([&] {
        initThreadData();
        {
            SpareContext spare(true);
            asIScriptContext* context = spare.get();
            outerFinished = context && context->Prepare(outer) >= 0 && context->Execute() == asEXECUTION_FINISHED;
        }
        {
            SpareContext spare(false);
            asIScriptContext* context = spare.get();
            clickFinished = context && context->Prepare(click) >= 0 && context->Execute() == asEXECUTION_FINISHED;
        }
        serverWhileSetUp = engineReferences(scriptState.serverEngine);
        freeThreadData();
    }).join();
    EXPECT_TRUE(outerFinished);
    EXPECT_TRUE(nestedFinished);
    EXPECT_TRUE(nestedTookAnotherContext);
    EXPECT_TRUE(clickFinished);
    EXPECT_GE(serverWhileSetUp, serverBefore + 2); // the counts see the contexts: the spare and the nested one
    EXPECT_EQ(engineReferences(scriptState.serverEngine), serverBefore);
    EXPECT_EQ(engineReferences(scriptState.clientEngine), clientBefore);
    releaseScriptEngines();
    leaf = nullptr;
}

} // namespace
