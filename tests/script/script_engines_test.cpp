// The engines' configuration: the JIT instructions are compiled in only when a compiler of generated code exists.
#include <angelscript.h>

#include <gtest/gtest.h>

#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"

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
        EXPECT_EQ(serverEngine->GetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS), c.expected)
            << "with JIT " << c.withJit << ", compiler installed " << c.compilerInstalled;
        EXPECT_EQ(clientEngine->GetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS), c.expected)
            << "with JIT " << c.withJit << ", compiler installed " << c.compilerInstalled;
        releaseScriptEngines();
    }
    scriptJitLink.install(nullptr);
    freeThreadData();
}

} // namespace
