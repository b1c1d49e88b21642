// The GUI callback table by element id, and the four ways an entry runs.
#include "gui/gui_callbacks.h"

#include <angelscript.h>

#include <map>

#include "app/gui_event_type.h"
#include "foundation/log.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

struct Table {
    std::map<int, GuiCallbackEntry> entries;
};
// Emptied at every screen change and at session teardown, before the script engines go. Never destroyed: native
// callback objects that outlive static destruction still erase their entries, and script objects left at exit
// must not be released into an engine that is gone.
Table& table()
{
    static Table* made = new Table;
    return *made;
}

// The only thing an entry owns is a kind-3 object's reference.
void releaseTarget(GuiCallbackEntry& entry)
{
    if (auto* scripted = std::get_if<GuiScriptObjectTarget>(&entry.target))
        if (scripted->object)
            scripted->object->Release();
    entry.target.emplace<1>(nullptr);
}

// Runs a prepared context with the event as argument 0; true when it finished and returned true.
bool executeWithEvent(asIScriptContext* context, const GUIEvent& event)
{
    if (context->SetArgAddress(0, const_cast<GUIEvent*>(&event)) < 0)
        return false;
    if (runScript(context) != asEXECUTION_FINISHED)
        return false;
    return context->GetReturnByte() != 0;
}

bool runScriptFunction(asIScriptFunction* function, const GUIEvent& event)
{
    if (!function)
        return false;
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(function) < 0)
        return false;
    return executeWithEvent(context, event);
}

// Takes the target by value and holds the object for the call: a handler that rebinds or clears its own id must
// not free itself while it runs.
bool runScriptObject(const GuiScriptObjectTarget target, const GUIEvent& event)
{
    if (!target.method || !target.object)
        return false;
    SpareContext spare(false);
    asIScriptContext* context = spare.get();
    if (!context || context->Prepare(target.method) < 0)
        return false;
    target.object->AddRef();
    const bool consumed = context->SetObject(target.object) >= 0 && executeWithEvent(context, event);
    target.object->Release();
    return consumed;
}

}

GuiCallback::~GuiCallback()
{
    auto& entries = table().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        const auto* object = std::get_if<GuiCallback*>(&it->second.target);
        it = object && *object == this ? entries.erase(it) : std::next(it);
    }
}

GuiCallbackEntry& getGuiCallbackEntry(int elementId)
{
    return table().entries[elementId];
}

GuiCallbackEntry* findGuiCallback(int elementId)
{
    auto& entries = table().entries;
    const auto found = entries.find(elementId);
    return found == entries.end() ? nullptr : &found->second;
}

void bindGuiCallbackFunction(int elementId, GuiCallbackFunction function)
{
    GuiCallbackEntry& entry = getGuiCallbackEntry(elementId);
    releaseTarget(entry);
    entry.target.emplace<0>(function);
}

void setGuiCallbackObject(int elementId, GuiCallback* object)
{
    GuiCallbackEntry& entry = getGuiCallbackEntry(elementId);
    releaseTarget(entry);
    entry.target.emplace<2>(object);
}

bool resolveGuiCallbackFunction(const char* module, const char* function, GuiCallbackEntry& entry)
{
    if (!module || !*module || !function || !*function || !scriptState.clientEngine)
        return false;
    asIScriptModule* found = scriptState.clientEngine->GetModule(module, asGM_ONLY_IF_EXISTS);
    if (!found)
        return false;
    // Built as a string: a fixed buffer would cut long function names into another declaration.
    const std::string declaration = std::string("bool ") + function + "(const GUIEvent@)";
    asIScriptFunction* resolved = found->GetFunctionByDecl(declaration.c_str());
    if (!resolved)
        return false;
    releaseTarget(entry);
    entry.target.emplace<1>(resolved);
    return true;
}

void bindGuiCallbackByName(const char* module, const char* function, int elementId)
{
    if (resolveGuiCallbackFunction(module, function, getGuiCallbackEntry(elementId)))
        return;
    logError("GUI Hook Error: Invalid function specified '%s::%s'\n", module ? module : "", function ? function : "");
    eraseGuiCallback(elementId);
}

void bindGuiCallbackObject(int elementId, asIScriptObject* object)
{
    asIScriptFunction* method =
        object ? object->GetObjectType()->GetMethodByDecl("bool OnEvent(const GUIEvent&)") : nullptr;
    if (!method) {
        logError("GUI Hook Error: class lacks OnEvent method.");
        return;
    }
    object->AddRef(); // before the release: rebinding the object already bound must not free it on the way
    GuiCallbackEntry& entry = getGuiCallbackEntry(elementId);
    releaseTarget(entry);
    entry.target.emplace<3>(GuiScriptObjectTarget{object, method});
}

void eraseGuiCallback(int elementId)
{
    auto& entries = table().entries;
    const auto found = entries.find(elementId);
    if (found == entries.end())
        return;
    releaseTarget(found->second);
    entries.erase(found);
}

void clearGuiCallbackTable()
{
    auto& entries = table().entries;
    // Taken out first: releasing a script object may run its destructor, which may touch the table again.
    std::map<int, GuiCallbackEntry> leaving;
    leaving.swap(entries);
    for (auto& [id, entry] : leaving)
        releaseTarget(entry);
}

bool runGuiCallback(const GuiCallbackEntry& entry, const GUIEvent& event)
{
    switch (entry.target.index()) {
    case 0: {
        const GuiCallbackFunction function = std::get<0>(entry.target);
        return function && function(event);
    }
    case 1: return runScriptFunction(std::get<1>(entry.target), event);
    case 2: {
        GuiCallback* object = std::get<2>(entry.target);
        return object && object->OnEvent(event);
    }
    case 3: return runScriptObject(std::get<3>(entry.target), event);
    default: return false;
    }
}

std::size_t guiCallbackCount()
{
    return table().entries.size();
}
