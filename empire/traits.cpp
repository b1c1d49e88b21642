// The trait registry, and the script hooks of traits.
#include "empire/traits.h"

#include <angelscript.h>

#include <algorithm>

#include "empire/empire.h"
#include "script/script_contexts.h"

namespace {

// Holds the registry of traits and categories, answers text lookups on a trait and runs its script
// hooks. onApply, onRemove and onTick of ScriptTrait all go through runTraitHook, which sets the
// arguments in signature order and executes the function.
bool holds(const std::vector<std::wstring>& list, const std::wstring& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Argument 0 the empire, then the seconds for a tick, then the hook's own arguments.
void runTraitHook(AngelScript::asIScriptFunction* hook, empire& e, const float* seconds, const std::vector<float>& args)
{
    HookCall call(hook);
    // A trait without this hook passes a null function. Arguments are set only once the call
    // object tests true.
    if (!call)
        return;
    call->SetArgObject(0, &e);
    // With the hook argument 5, a tick sets argument 1 to the seconds and argument 2 to 5; apply
    // and remove set argument 1 to 5.
    unsigned next = 1;
    if (seconds)
        call->SetArgFloat(next++, *seconds);
    for (const float value : args)
        call->SetArgFloat(next++, value);
    call.execute();
}

} // namespace

bool ITrait::hasTag(const std::wstring& tag) const { return holds(tags, tag); }
bool ITrait::conflictsWith(const std::wstring& otherId) const { return holds(conflicts, otherId); }
bool ITrait::requiresTrait(const std::wstring& otherId) const { return holds(requiredTraits, otherId); }

void ScriptTrait::onApply(empire& e) { runTraitHook(applyFunction, e, nullptr, applyArgs); }
void ScriptTrait::onRemove(empire& e) { runTraitHook(removeFunction, e, nullptr, removeArgs); }
void ScriptTrait::onTick(empire& e, float seconds) { runTraitHook(tickFunction, e, &seconds, tickArgs); }

std::map<std::wstring, std::unique_ptr<ITrait>>& traitsById()
{
    static std::map<std::wstring, std::unique_ptr<ITrait>> traits;
    return traits;
}

std::vector<std::unique_ptr<TraitCategory>>& traitCategories()
{
    static std::vector<std::unique_ptr<TraitCategory>> categories;
    return categories;
}

ITrait* findTrait(const std::wstring& id)
{
    auto& traits = traitsById();
    // find, not operator[], which would insert a null trait for an unknown id.
    auto at = traits.find(id);
    return at == traits.end() ? nullptr : at->second.get();
}

void clearTraits()
{
    // Categories go first, as they hold raw pointers to the traits deleted next.
    traitCategories().clear();
    traitsById().clear();
}
