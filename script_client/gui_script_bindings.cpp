// Element ids for scripts, the script face of the GUI callback table, and the Escape key action.
#include <angelscript.h>
#include <irrlicht/IGUIElement.h>

#include "gui/gui_callbacks.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script_client/internal/gui_script_services.h"
#include "script_client/internal/gui_escape_stack.h"
#include "script_client/internal/gui_script_parts.h"

using namespace AngelScript;
using irr::gui::IGUIElement;

namespace {

// Lets scripts attach callbacks to GUI element ids and turns the Escape key into a script call.
// The bind and clear functions reduce an element to its id before they touch the callback table,
// and a callback is given either by function name or as a script object. Unusable arguments raise
// a script exception and leave the table as it was. Escape goes to handleEscapeKey first; if that
// declines, a function of the "gui" module runs, whose look-up escapeMenuHook keeps until
// resetEscapeMenuHook.
int reserveGuiID() { return takeGuiElementId(); }

// "module::function", "::function" or "function"; the last two name a function of the calling script's module.
void bindCallbackByName(int id, const ScriptString& text)
{
    if (text.length() == 0) {
        // Raising a script exception does not leave the C++ function, so the return is what keeps
        // an empty name out of the table.
        setScriptException("Empty string when binding gui callback");
        return;
    }
    FunctionHook hook;
    // The active context stands for the calling script, so this has to run during a script's call.
    // "gui::onClick" gives module "gui" and function "onClick".
    hook.parseFromScript(text.narrow().c_str(), asGetActiveContext());
    bindGuiCallbackByName(hook.module.c_str(), hook.function.c_str(), id);
}

void bindElementByName(IGUIElement* element, const ScriptString& text)
{
    if (!element) {
        setScriptException("Null GuiElement@ when binding gui callback");
        return;
    }
    // The text is checked further down, so an empty name raises the same exception as in the id
    // overload.
    bindCallbackByName(element->getID(), text);
}

void bindCallbackObject(int id, asIScriptObject* object)
{
    if (!object) {
        setScriptException("Null GuiCallback passed.");
        return;
    }
    bindGuiCallbackObject(id, object);
}

void bindElementObject(IGUIElement* element, asIScriptObject* object)
{
    if (!element) {
        setScriptException("Null GuiElement@ when binding gui callback");
        return;
    }
    bindCallbackObject(element->getID(), object);
}

void clearCallback(int id) { eraseGuiCallback(id); }

void clearElementCallback(IGUIElement* element)
{
    if (!element) {
        setScriptException("Null GuiElement@ when clearing gui callback");
        return;
    }
    eraseGuiCallback(element->getID());
}

// The escape menu's hook: looked up once per session (null after a failed look-up is remembered too).
struct EscapeMenuHook {
    bool looked = false;
    asIScriptFunction* function = nullptr;
};
EscapeMenuHook escapeMenuHook;

void triggerEscapeMenu()
{
    if (!escapeMenuHook.looked) {
        // Set before the look-up, so a missing function costs one search and not one for each key
        // press.
        escapeMenuHook.looked = true;
        escapeMenuHook.function = getFunctionIdByDecl(scriptState.clientEngine, "gui", "void onTriggerEscapeMenu()");
    }
    if (!escapeMenuHook.function)
        return;
    SpareContext spare(false);
    // Preparing can fail, reported as a negative result; the key press then runs no script.
    asIScriptContext* context = spare.get();
    if (context && context->Prepare(escapeMenuHook.function) >= 0)
        runScript(context);
}

} // namespace

bool onEscapeKey(unsigned flags)
{
    // Only the lowest bit counts: flags 3 acts on the key, flags 2 returns false and does nothing.
    if (!(flags & 1))
        return false;
    if (!handleEscapeKey())
        triggerEscapeMenu();
    // The key counts as used even when no script function was found to run.
    return true;
}

// Call this when the "gui" module is discarded or rebuilt: the hook takes no reference to the
// function, and a remembered failure would otherwise hide a function that exists by then.
void resetEscapeMenuHook() { escapeMenuHook = EscapeMenuHook{}; }

void registerReserveGuiId(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("int reserveGuiID()", asFUNCTION(reserveGuiID), asCALL_CDECL);
}

void registerGuiBindingFunctions(asIScriptEngine* engine)
{
    registerAnimationFunctions(engine);
    engine->RegisterGlobalFunction("void bindGuiCallback(int, const string &)", asFUNCTION(bindCallbackByName),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("void bindGuiCallback(GuiElement@+, const string &)",
                                   asFUNCTION(bindElementByName), asCALL_CDECL);
    // The @+ has AngelScript release the argument's reference after the call, so the bound C++
    // functions release nothing themselves.
    engine->RegisterGlobalFunction("void bindGuiCallback(int, GuiCallback@+)", asFUNCTION(bindCallbackObject),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("void bindGuiCallback(GuiElement@+, GuiCallback@+)",
                                   asFUNCTION(bindElementObject), asCALL_CDECL);
    engine->RegisterGlobalFunction("void clearGuiCallback(int)", asFUNCTION(clearCallback), asCALL_CDECL);
    engine->RegisterGlobalFunction("void clearGuiCallback(GuiElement@+)", asFUNCTION(clearElementCallback),
                                   asCALL_CDECL);
    registerEscapeFunctions(engine);
}
