// The action list's calls into the module "gui", with each function looked up once per session.
#include "controls/internal/action_hooks.h"

#include <angelscript.h>

#include <algorithm>
#include <iterator>

#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"

using AngelScript::asIScriptContext;
using AngelScript::asIScriptFunction;

namespace {

constexpr int unresolved = -50;
constexpr int missingModule = -15;

const char* const declarations[actionHookCount] = {
    "void onManageQueue(Object@)",
    "void onManageDocked(Object@)",
    "void multiBuild(Object@, const HullLayout@)",
    "void multiBuild(System@, const HullLayout@)",
    "void multiBuild(Planet@, const subSystemDef@)",
};
int slots[actionHookCount] = {unresolved, unresolved, unresolved, unresolved, unresolved};

int resolve(ActionHook hook)
{
    int& slot = slots[hook];
    if (slot != unresolved)
        return slot;
    if (!clientEngine || !clientEngine->GetModule("gui", AngelScript::asGM_ONLY_IF_EXISTS)) {
        slot = missingModule;
        return slot;
    }
    int code = 0;
    asIScriptFunction* function = getFunctionIdByDecl(clientEngine, "gui", declarations[hook], &code);
    slot = function ? function->GetId() : (code < 0 ? code : -1);
    return slot;
}

} // namespace

bool callActionHook(ActionHook hook, generic_object* object, const hull_list* design, const SubSystemDef* definition)
{
    const int id = resolve(hook);
    if (id < 0 || !clientEngine)
        return false;
    asIScriptFunction* function = clientEngine->GetFunctionById(id);
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (!function || !context)
        return false;
    context->Unprepare();
    if (context->Prepare(function) < 0)
        return false;
    if (object)
        passBorrowedObject(context, 0, object);
    else
        context->SetArgAddress(0, nullptr);
    if (design)
        passBorrowedObject(context, 1, const_cast<hull_list*>(design));
    else if (definition)
        context->SetArgAddress(1, const_cast<SubSystemDef*>(definition)); // definitions are not counted
    else if (hook != hookManageQueue && hook != hookManageDocked)
        context->SetArgAddress(1, nullptr);
    runScript(context);
    return true;
}

void resetActionHooks() { std::fill(std::begin(slots), std::end(slots), unresolved); }
