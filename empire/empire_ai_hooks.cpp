// The "empire_ai" registration hooks, looked up once per engine and cached.
#include "empire/internal/empire_ai_hooks.h"

#include <angelscript.h>

#include "empire/empire.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

// A function of "empire_ai" looked up in one engine: the function, or the code that says why there is none
// (asNO_MODULE, asNO_FUNCTION). A new engine is looked up again, so no call reaches a released one.
struct CachedHook {
    const char* declaration;
    asIScriptEngine* engine = nullptr;
    asIScriptFunction* function = nullptr;
    int code = 0;
    bool lookedUp = false;

    asIScriptFunction* find()
    {
        if (!lookedUp || engine != scriptState.serverEngine) {
            engine = scriptState.serverEngine;
            function = getFunctionIdByDecl(engine, "empire_ai", declaration, &code);
            lookedUp = true;
        }
        return function;
    }
    void forget() { lookedUp = false; }
};

CachedHook registerEmpireDataHook{"void registerEmpireData(Empire@)"};
CachedHook registerSpecialEmpiresHook{"void registerSpecialEmpires()"};

} // namespace

void runRegisterSpecialEmpires()
{
    HookCall call(registerSpecialEmpiresHook.find());
    if (call)
        call.execute();
}

void forgetEmpireAIHooks()
{
    registerEmpireDataHook.forget();
    registerSpecialEmpiresHook.forget();
}

int empire::callRegisterEmpireData()
{
    asIScriptFunction* hook = registerEmpireDataHook.find();
    if (!hook)
        return registerEmpireDataHook.code;
    releaseAI();
    HookCall call(hook);
    if (!call)
        return asCONTEXT_NOT_PREPARED;
    call->SetArgObject(0, this);
    call.execute();
    return int(call->GetState());
}
