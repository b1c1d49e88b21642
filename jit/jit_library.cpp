// The JIT library's registration: the script host's link to the compiler of generated code.
#include "jit/jit_library.h"

#include "jit/internal/asCJITCompiler.h"
#include "script/script_registrars.h"

namespace {

// One compiler per session, made when the session makes its engines and deleted after both are released.
class NativeScriptJit : public ScriptJitLink {
public:
    AngelScript::asIJITCompiler* createCompiler() override { return new asCJITCompiler(); }
    void destroyCompiler(AngelScript::asIJITCompiler* compiler) override { delete compiler; }
};

NativeScriptJit nativeScriptJit;

} // namespace

void registerJitLibrary() { scriptJitLink.install(&nativeScriptJit); }
