// Scoring one system for one search with the script's callback, and the single-threaded pass.
#include <angelscript.h>

#include "orders/internal/sys_search_settings.h"
#include "orders/internal/system_search_pass.h"
#include "script/script_contexts.h"
#include "universe/galaxy.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {
// The callback's score for the system; 0 when the call fails (a failure is logged by the call itself).
float callScore(SysSearchRequest& request, solarSystem& system)
{
    const SysSearchHook& hook = request.settings.callback();
    StatsTable* stats = system.getStats();
    HookCall call(hook.function);
    if (!call || !stats)
        return 0;
    if (hook.object)
        call->SetObject(hook.object);
    unsigned argument = 0;
    if (!hook.statsOnly)
        passBorrowedObject(call.get(), argument++, &system);
    // The callback may change the settings it is handed: they are the request's own copy.
    call->SetArgAddress(argument++, &request.settings);
    call->SetArgAddress(argument, stats);
    return call.execute() ? call->GetReturnFloat() : 0.f;
}
} // namespace

void scoreSystemFor(SysSearchRequest& request, solarSystem& system)
{
    if (&system == request.settings.avoidSystem())
        return;
    float score = callScore(request, system);
    if (!(score > 0)) // NaN as well
        return;
    if (request.settings.usesSearchPos())
        score = score * 1000.f / system.getPosition().getDistanceFrom(request.settings.searchPos());
    request.offer(&system, score);
}

void runSystemSearchInline(SysSearchRequest* request)
{
    if (objGalaxy* galaxy = universeState.currentGalaxy; galaxy && request->settings.callback().function) {
        // The systems lead the galaxy's children; the first other child ends them.
        // By index: a callback may add children.
        for (size_t i = 0; i < galaxy->getChildren().size(); ++i) {
            auto* system = dynamic_cast<solarSystem*>(galaxy->getChildren()[i]);
            if (!system)
                break;
            scoreSystemFor(*request, *system);
        }
    }
    request->finish();
    dropSearchRequest(request);
}
