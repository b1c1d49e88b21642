// The Escape stack: windows (or named script functions) that scripts register as they open them; Escape closes
// the newest first, and only an empty stack lets the Escape key open the escape menu.
#include <angelscript.h>
#include <irrlicht/IEventReceiver.h>
#include <irrlicht/IGUIElement.h>

#include <list>
#include <string>

#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_runs.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_services.h"
#include "script_client/internal/gui_escape_stack.h"

using namespace AngelScript;
using irr::gui::IGUIElement;

namespace {

// A function entry holds a reference on its function, an element entry one counted handle on its element.
struct EscapeEntry {
    std::wstring name;
    asIScriptFunction* functionId = nullptr;
    IGUIElement* element = nullptr;
};

// Oldest first, the top last. The GUI's owning thread only; never destroyed (teardown and exit clear it, and a
// handle must not be released into an engine that static destruction already took).
std::list<EscapeEntry>& escapeStack()
{
    static auto* stack = new std::list<EscapeEntry>;
    return *stack;
}

void releaseEntry(const EscapeEntry& entry)
{
    if (entry.element)
        guiElementRelease(entry.element);
    if (entry.functionId)
        entry.functionId->Release();
}

// Taken off the stack before its handle goes: the release may run script code that touches the stack.
void eraseEntry(std::list<EscapeEntry>::iterator at)
{
    const EscapeEntry entry = *at;
    escapeStack().erase(at);
    releaseEntry(entry);
}

template <class Match>
void eraseOldest(Match match)
{
    auto& stack = escapeStack();
    for (auto it = stack.begin(); it != stack.end(); ++it)
        if (match(*it))
            return eraseEntry(it);
}

void clearEscapeByName(const ScriptString& name)
{
    const std::wstring text = name.wide();
    eraseOldest([&text](const EscapeEntry& e) { return !e.element && e.name == text; });
}

void clearEscapeByElement(IGUIElement* element)
{
    if (element)
        eraseOldest([element](const EscapeEntry& e) { return e.element == element; });
}

void bindEscapeFunction(const ScriptString& name, const ScriptString& functionText)
{
    clearEscapeByName(name);
    FunctionHook hook;
    hook.parseFromScript(functionText.narrow().c_str(), asGetActiveContext());
    asIScriptFunction* function = hook.getFunctionId("void", scriptState.clientEngine, "()");
    if (!function)
        return;
    function->AddRef();
    escapeStack().push_back({name.wide(), function, nullptr});
}

// A null element has nothing to close: nothing is pushed.
void bindEscapeElement(IGUIElement* element)
{
    if (!element)
        return;
    auto& stack = escapeStack();
    if (!stack.empty() && stack.back().element == element)
        return;
    clearEscapeByElement(element);
    guiElementAddRef(element);
    stack.push_back({std::wstring(), nullptr, element});
}

// The element decides what closing means: its own handling first, then up its parents to the environment and so
// to the GUI callback table.
void sendClosed(IGUIElement* element)
{
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = element;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = irr::gui::EGET_ELEMENT_CLOSED;
    element->OnEvent(event);
}

void runEscapeFunction(asIScriptFunction* function)
{
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (context && context->Prepare(function) >= 0)
        runScript(context);
}

} // namespace

bool handleEscapeKey()
{
    auto& stack = escapeStack();
    if (stack.empty())
        return false;
    // The entry leaves the stack first, holding its references for the call: closing may bind or clear entries.
    const EscapeEntry top = stack.back();
    stack.pop_back();
    if (top.element)
        sendClosed(top.element);
    else if (top.functionId)
        runEscapeFunction(top.functionId);
    releaseEntry(top);
    return true;
}

void clearEscapeStack()
{
    auto& stack = escapeStack();
    while (!stack.empty())
        eraseEntry(std::prev(stack.end()));
}

std::size_t escapeStackSize() { return escapeStack().size(); }

void registerEscapeFunctions(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("void bindEscapeEvent(const string &, const string &)",
                                   asFUNCTION(bindEscapeFunction), asCALL_CDECL);
    engine->RegisterGlobalFunction("void bindEscapeEvent(GuiElement@+)", asFUNCTION(bindEscapeElement),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("void clearEscapeEvent(const string &)", asFUNCTION(clearEscapeByName),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("void clearEscapeEvent(GuiElement@+)", asFUNCTION(clearEscapeByElement),
                                   asCALL_CDECL);
}
