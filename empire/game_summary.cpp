// The end-of-game summary of every empire.
#include "empire/internal/game_summary.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"

void logEmpireSummaries()
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        const empire* e = getEmpire(i);
        if (!e || !e->isValid())
            continue;
        const auto count = [e](const wchar_t* stat) { return int(e->getStat(stat) + 0.5); };
        logPrint("Game summary: %s: planets %d, colonised %d, technology levels %d, ships %d, ships built %d, "
                   "ships lost %d, fleets formed %d, computer %s\n",
                   toNarrow(e->name).c_str(), count(L"Planet"), count(L"PlanetsColonised"), count(L"ResLevels"),
                   count(L"Ship"), count(L"ShipsBuilt"), count(L"ShipsLost"), count(L"FleetsFormed"),
                   e->isAI() ? "yes" : "no");
    }
}
