// Script clauses: the hooks of a clause descriptor, run on the server engine.
#include "empire/internal/ScriptClause.h"

#include <angelscript.h>

#include "empire/diplomacy/clause_registry.h"
#include "script/script_contexts.h"
#include "script/script_string.h"

// Runs a treaty clause whose behaviour is written in script: the descriptor supplies the hooks,
// texts and tags, and the clause keeps its own copy of the options. The four hooks go through
// runHook, which passes the clause and both empires, plus the seconds for tick. A script that
// reports its clause as done sets a flag here, by which the treaty skips it in later rounds.
ScriptClause::ScriptClause(const ScriptClauseDescriptor& clauseDescriptor, bool isReversed)
    : descriptor(clauseDescriptor), options(clauseDescriptor.options), reversed(isReversed)
{
}

ClauseState ScriptClause::runHook(AngelScript::asIScriptFunction* hook, empire* a, empire* b, const double* seconds)
{
    HookCall call(hook);
    // A descriptor without this hook ends here, so a clause needs to define only the hooks it
    // uses.
    if (!call)
        return CS_NOCHANGE;
    passBorrowedObject(call.get(), 0, static_cast<IClause*>(this));
    call->SetArgObject(1, a);
    call->SetArgObject(2, b);
    // Only tick has a fourth parameter in its script signature; the other hooks pass null, and
    // setting argument 3 for them would not fit their declaration.
    if (seconds)
        call->SetArgDouble(3, *seconds);
    // After a failed run there is no valid return value to read, so the clause simply goes on.
    if (!call.execute())
        return CS_NOCHANGE;
    const auto result = ClauseState(call->GetReturnDWord());
    if (result == CS_CLAUSE_ENDED)
        clauseEnded = true;
    return result;
}

ClauseState ScriptClause::begin(empire* a, empire* b) { return runHook(descriptor.beginHook, a, b, nullptr); }
ClauseState ScriptClause::tick(empire* a, empire* b, double seconds)
{
    return runHook(descriptor.tickHook, a, b, &seconds);
}
ClauseState ScriptClause::end(empire* a, empire* b) { return runHook(descriptor.endHook, a, b, nullptr); }
ClauseState ScriptClause::fail(empire* a, empire* b) { return runHook(descriptor.failHook, a, b, nullptr); }

const SClauseOption* ScriptClause::getOption(unsigned index) const
{
    return index < options.size() ? &options[index] : nullptr;
}

SClauseOption* ScriptClause::getOption(unsigned index) { return index < options.size() ? &options[index] : nullptr; }

std::wstring ScriptClause::getName() const { return descriptor.name->wide(); }
std::wstring ScriptClause::getID() const { return descriptor.id->wide(); }
std::wstring ScriptClause::getIcon() const { return descriptor.icon->wide(); }
bool ScriptClause::hasTag(const std::wstring& tag) const { return descriptor.hasTag(tag); }
bool ScriptClause::isOffensive() const { return descriptor.offensive; }

bool ScriptClause::isCompatible(const ITreaty& other) const
{
    // One denied tag is enough, and it may sit on any clause of the other treaty.
    for (const std::wstring& denied : descriptor.deny)
        if (other.hasTag(denied))
            return false;
    return true;
}
