// Looking up the client module's hook functions once per session.
#include "controls/internal/gui_module_hooks.h"

#include <angelscript.h>

#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"

namespace {

// Negative, so prepareGuiHook turns it down like a failed lookup.
constexpr int missingModule = -15;

} // namespace

// Failures are stored in the slot too, so a missing hook is searched for once and stays missing
// until the slot is unresolvedGuiHook again.
int resolveGuiHook(int& slot, const char* declaration)
{
    if (slot != unresolvedGuiHook)
        return slot;
    // The flag makes GetModule return null instead of creating an empty "gui".
    if (!scriptState.clientEngine || !scriptState.clientEngine->GetModule("gui", AngelScript::asGM_ONLY_IF_EXISTS)) {
        slot = missingModule;
        return slot;
    }
    int code = 0;
    AngelScript::asIScriptFunction* function = getFunctionIdByDecl(scriptState.clientEngine, "gui", declaration, &code);
    // No function with code 0 still stores -1, never a valid id.
    slot = function ? function->GetId() : (code < 0 ? code : -1);
    return slot;
}

// Null means the hook can't be called; otherwise the context awaits its arguments and execution.
AngelScript::asIScriptContext* prepareGuiHook(int id, const SpareContext& spare, bool unprepare)
{
    if (id < 0 || !scriptState.clientEngine)
        return nullptr;
    AngelScript::asIScriptFunction* function = scriptState.clientEngine->GetFunctionById(id);
    AngelScript::asIScriptContext* context = spare.get();
    if (!function || !context)
        return nullptr;
    if (unprepare)
        context->Unprepare();
    return context->Prepare(function) < 0 ? nullptr : context;
}
