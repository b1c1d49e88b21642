// The action list's calls into the module "gui", with each function looked up once per session.
#include "controls/internal/action_hooks.h"
#include "controls/internal/gui_module_hooks.h"

#include <angelscript.h>

#include <algorithm>
#include <array>
#include <iterator>

#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"

using AngelScript::asIScriptContext;
using AngelScript::asIScriptFunction;

namespace {

constexpr int unresolved = unresolvedGuiHook;

constexpr std::array<const char*, actionHookCount> declarations = {
    "void onManageQueue(Object@)",
    "void onManageDocked(Object@)",
    "void multiBuild(Object@, const HullLayout@)",
    "void multiBuild(System@, const HullLayout@)",
    "void multiBuild(Planet@, const subSystemDef@)",
};
// A list one row short still compiles (the rest is null); this stops it.
static_assert(std::ranges::none_of(declarations, [](const char* declaration) { return declaration == nullptr; }),
              "every hook has its declaration");
// Filled rather than listed, so that a new hook cannot start out as function 0.
std::array<int, actionHookCount> slots = [] {
    std::array<int, actionHookCount> all;
    all.fill(unresolved);
    return all;
}();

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
