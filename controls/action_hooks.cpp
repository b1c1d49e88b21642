// The action list's calls into the module "gui", with each function looked up once per session.
#include "controls/internal/action_hooks.h"
#include "controls/internal/gui_module_hooks.h"

#include <angelscript.h>

#include <algorithm>
#include <iterator>

#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"

using AngelScript::asIScriptContext;
using AngelScript::asIScriptFunction;

namespace {

constexpr int unresolved = unresolvedGuiHook;

const char* const declarations[actionHookCount] = {
    "void onManageQueue(Object@)",
    "void onManageDocked(Object@)",
    "void multiBuild(Object@, const HullLayout@)",
    "void multiBuild(System@, const HullLayout@)",
    "void multiBuild(Planet@, const subSystemDef@)",
};
int slots[actionHookCount] = {unresolved, unresolved, unresolved, unresolved, unresolved};

int resolve(ActionHook hook) { return resolveGuiHook(slots[hook], declarations[hook]); }

} // namespace

bool callActionHook(ActionHook hook, generic_object* object, const hull_list* design, const SubSystemDef* definition)
{
    SpareContext spare(false);
    asIScriptContext* context = prepareGuiHook(resolve(hook), spare);
    if (!context)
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
