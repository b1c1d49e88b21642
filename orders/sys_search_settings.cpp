// The search settings of scripts, and the lifetime of the requests they start.
#include "orders/internal/sys_search_settings.h"

#include <angelscript.h>

#include "foundation/foundation_state.h"
#include "foundation/log.h"
#include "foundation/system_lock.h"
#include "orders/internal/system_search_pass.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "universe/solar_system.h"

using namespace AngelScript;

namespace {
// Holds a script's search settings and the reference-counted request that findBestSystem starts
// from them. The request carries its own copy of the settings, so a script may change or destroy
// its object while the search runs. The search offers scored systems to the request, and the
// script side looks at the result only once the finished flag is set. A new search or the
// destructor abandons the one before.
const char* const systemArguments = "(const System@, SysSearchSettings&, const SysStats&)";
const char* const statsArguments = "(SysSearchSettings&, const SysStats&)";
const char* const callMethod = "float call(System@, SysSearchSettings&, const SysStats&)";
} // namespace

SysSearchRequest::~SysSearchRequest()
{
    if (best)
        releaseObject(best);
}

void SysSearchRequest::offer(solarSystem* system, float score)
{
    // Written as a negation so that NaN is refused too. An equal score also fails: of two systems
    // scoring 5, the first offered stays.
    if (!(score > bestScore))
        return;
    // The new reference is taken before the old one goes, so offering the present best again
    // cannot destroy it in between.
    system->addRef();
    if (best)
        releaseObject(best);
    best = system;
    bestScore = score;
}

void dropSearchRequest(SysSearchRequest* request)
{
    // fetch_sub gives the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes the other holder's writes visible before the delete.
    if (request && request->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete request;
}

SysSearchSettings::~SysSearchSettings()
{
    // No wait for a running search: it works on its own copy, and may need a lock that this script holds.
    abandonSearch();
    setCallback({});
    delete state;
}

SysSearchSettings::SysSearchSettings(const SysSearchSettings& other) : state(new State)
{
    copyFrom(*other.state);
}

SysSearchSettings& SysSearchSettings::operator=(const SysSearchSettings& other)
{
    if (&other != this)
        copyFrom(*other.state);
    return *this;
}

// The running search is not copied: an assigned object keeps its own, and a copy does not share
// the original's.
void SysSearchSettings::copyFrom(const State& other)
{
    setCallback(other.callback);
    state->avoid = other.avoid;
    state->useSearchPos = other.useSearchPos;
    state->searchPos = other.searchPos;
    state->empires = other.empires;
    for (int i = 0; i < 4; ++i)
        state->values[i] = other.values[i];
}

// The function is held too: a request may wait in the queue while its module goes.
void SysSearchSettings::setCallback(const SysSearchHook& next)
{
    // Both new references are added before the old ones are released; otherwise setting the same
    // callback again could free it.
    if (next.object)
        next.object->AddRef();
    if (next.function)
        next.function->AddRef();
    if (state->callback.object)
        state->callback.object->Release();
    if (state->callback.function)
        state->callback.function->Release();
    state->callback = next;
}

void SysSearchSettings::abandonSearch()
{
    if (!state->search)
        return;
    // The flag must be set while the reference is still held, since the request may be gone once
    // it is dropped.
    state->search->cancelled.store(true, std::memory_order_release);
    dropSearchRequest(state->search);
    state->search = nullptr;
}

float& SysSearchSettings::value(unsigned index)
{
    // A reference has to be returned even after the exception, so index 5, for example, yields
    // slot 0.
    if (index > 3) {
        setScriptException("Out-of-bounds when accessing SysSearchSettings value set");
        index = 0;
    }
    return state->values[index];
}

void SysSearchSettings::clearValues()
{
    for (float& v : state->values)
        v = 0;
}

void SysSearchSettings::setCallbackFunction(const ScriptString& name)
{
    FunctionHook hook;
    hook.fromScriptString(&name, asGetActiveContext());
    SysSearchHook next;
    // The form that takes the system is tried first, then the one without it, marked by statsOnly.
    // If neither is found, an empty hook replaces the former callback.
    next.function = hook.getFunctionId("float", scriptState.serverEngine, systemArguments);
    if (!next.function) {
        next.function = hook.getFunctionId("float", scriptState.serverEngine, statsArguments);
        next.statsOnly = next.function != nullptr;
    }
    setCallback(next);
}

void SysSearchSettings::setCallbackObject(asIScriptObject* object)
{
    asIScriptFunction* method = object ? object->GetObjectType()->GetMethodByDecl(callMethod) : nullptr;
    // Unlike a failed lookup by name, a class without the method leaves the former callback in
    // place.
    if (!method) {
        logError("System search hook error: class lacks call method.\n");
        return;
    }
    setCallback({object, method, false});
}

void SysSearchSettings::addEmpire(const empire* e, unsigned value)
{
    if (e)
        state->empires.emplace_back(const_cast<empire*>(e), value);
}

empire* SysSearchSettings::getEmpire(unsigned index, unsigned* valueOut) const
{
    if (index >= state->empires.size())
        return nullptr;
    if (valueOut)
        *valueOut = state->empires[index].second;
    return state->empires[index].first;
}

void SysSearchSettings::setSearchPos(const irr::core::vector3df& at)
{
    state->searchPos = at;
    state->useSearchPos = true;
}

void SysSearchSettings::findBestSystem()
{
    abandonSearch();
    auto* request = new SysSearchRequest(*this);
    state->search = request;
    if (foundationState.singleThreaded) {
        runSystemSearchInline(request);
    } else if (!state->callback.function) {
        // With no callback there is nothing to score, so the request is finished at once and the
        // reference that the running side would drop is dropped here.
        request->finish();
        dropSearchRequest(request);
    } else {
        submitSystemSearch(request);
    }
}

solarSystem* SysSearchSettings::getBestSystem() const
{
    // The best system is read only after the finished flag, because until then the search may
    // still be replacing it.
    if (!searchFinished())
        return nullptr;
    solarSystem* best = state->search->best;
    if (best)
        best->addRef();
    return best;
}

bool SysSearchSettings::searchFinished() const
{
    return state->search && state->search->finished.load(std::memory_order_acquire);
}
