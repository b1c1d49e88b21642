// The engines' configuration: the JIT instructions are compiled in only when a compiler of generated code exists.
#include <angelscript.h>

#include <gtest/gtest.h>

#include "foundation/thread_data.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"

using namespace AngelScript;

namespace {

// Compiles nothing: each function stays interpreted, but the engine has a compiler to hand its markers to.
class IdleCompiler : public asIJITCompiler {
public:
    int CompileFunction(asIScriptFunction*, asJITFunction*) override { return asNOT_SUPPORTED; }
    void ReleaseJITFunction(asJITFunction) override {}
};

IdleCompiler idleCompiler;

TEST(ScriptEngines, JitInstructionsOnlyWithACompilerOfGeneratedCode)
{
    initThreadData();
    struct Case {
        bool withJit;
        bool compilerInstalled;
        asPWORD expected;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 0}, {false, true, 0}, {true, true, 1}};
    for (const Case& c : cases) {
        scriptRegistrars = {};
        if (c.compilerInstalled) {
            scriptRegistrars.createJitCompiler = []() -> asIJITCompiler* { return &idleCompiler; };
            scriptRegistrars.destroyJitCompiler = [](asIJITCompiler*) {};
        }
        createScriptEngines(c.withJit);
        EXPECT_EQ(serverEngine->GetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS), c.expected)
            << "with JIT " << c.withJit << ", compiler installed " << c.compilerInstalled;
        EXPECT_EQ(clientEngine->GetEngineProperty(asEP_INCLUDE_JIT_INSTRUCTIONS), c.expected);
        releaseScriptEngines();
    }
    scriptRegistrars = {};
    freeThreadData();
}

} // namespace
