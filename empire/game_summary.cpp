// The end-of-game summary of every empire.
#include "empire/internal/game_summary.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"

namespace {

void logCounts(const empire& e)
{
    const auto count = [&e](const wchar_t* stat) { return int(e.getStat(stat) + 0.5); };
    logPrint("Game summary: %s: planets %d, colonised %d, technology levels %d, ships %d, ships built %d, "
             "ships lost %d, fleets formed %d, computer %s\n",
             toNarrow(e.name).c_str(), count(L"Planet"), count(L"PlanetsColonised"), count(L"ResLevels"),
             count(L"Ship"), count(L"ShipsBuilt"), count(L"ShipsLost"), count(L"FleetsFormed"),
             e.isAI() ? "yes" : "no");
}

// The team and the computer player's choices that the new game gave the empire (0 where it has no such setting).
void logChoices(const empire& e)
{
    logPrint("Game summary: %s: team %d, Difficulty %g, Personality %g, Cheats %g\n", toNarrow(e.name).c_str(),
             int(e.getStat(L"Team") + 0.5), double(e.getSetting(L"Difficulty")), double(e.getSetting(L"Personality")),
             double(e.getSetting(L"Cheats")));
}

} // namespace

void logEmpireSummaries()
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        const empire* e = getEmpire(i);
        if (!e || !e->isValid())
            continue;
        logCounts(*e);
        logChoices(*e);
    }
}
