// The JIT library's registration: the script host's link to the compiler of generated code.
#include "jit/jit_library.h"

#include <cstdint>
#include <cstdlib>

#include "jit/internal/asCJITCompiler.h"
#include "script/script_registrars.h"

namespace {

bool hookSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '1';
}

// One compiler per session, made when the session makes its engines. The session lets it go after releasing both,
// but an engine that a thread's cached context still holds lives on and releases its functions later: the compiler
// stays until the last of them is released.
class NativeScriptJit : public ScriptJitLink {
public:
    // Test hooks: QV_TEST_JIT_CHECK_DIRECT=1 checks direct native calls for script exceptions they lose;
    // QV_TEST_JIT_OPCODES=1 logs each opcode's counts at the session's end.
    AngelScript::asIJITCompiler* createCompiler() override
    {
        uint32_t options = 0;
        if (hookSet("QV_TEST_JIT_CHECK_DIRECT"))
            options |= asCJITCompiler::OptCheckDirectCalls;
        if (hookSet("QV_TEST_JIT_OPCODES"))
            options |= asCJITCompiler::OptLogOpcodes;
        return new asCJITCompiler(options);
    }
    void destroyCompiler(AngelScript::asIJITCompiler* compiler) override
    {
        asCJITCompiler::retire(static_cast<asCJITCompiler*>(compiler));
    }
};

NativeScriptJit nativeScriptJit;

} // namespace

void registerJitLibrary() { scriptJitLink.install(&nativeScriptJit); }
