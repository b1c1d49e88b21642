// The JIT library's registration: the script host's link to the compiler of generated code.
#include "jit/jit_library.h"

#include <cstdlib>

#include "jit/internal/asCJITCompiler.h"
#include "script/script_registrars.h"

namespace {

// One compiler per session, made when the session makes its engines. The session lets it go after releasing both,
// but an engine that a thread's cached context still holds lives on and releases its functions later: the compiler
// stays until the last of them is released.
class NativeScriptJit : public ScriptJitLink {
public:
    // QV_TEST_JIT_CHECK_DIRECT (a test hook): direct native calls are checked for script exceptions they lose.
    AngelScript::asIJITCompiler* createCompiler() override
    {
        const char* check = std::getenv("QV_TEST_JIT_CHECK_DIRECT");
        return new asCJITCompiler(check && *check == '1' ? asCJITCompiler::OptCheckDirectCalls : 0u);
    }
    void destroyCompiler(AngelScript::asIJITCompiler* compiler) override
    {
        asCJITCompiler::retire(static_cast<asCJITCompiler*>(compiler));
    }
};

NativeScriptJit nativeScriptJit;

} // namespace

void registerJitLibrary() { scriptJitLink.install(&nativeScriptJit); }
