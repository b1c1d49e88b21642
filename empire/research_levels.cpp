// The galaxy-wide research figures, once per frame.
#include "empire/internal/research_levels.h"

#include <algorithm>
#include <cmath>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "empire/empire_state.h"
#include "empire/research/technology_registry.h"
#include "foundation/formula.h"
#include "universe/network_link.h"

namespace {

// The start level plus the levels gained per technology: 30 levels over 20 technologies with a
// start level of 1 give 2.5. With no technologies it is just the start level. It reads
// resStartLevel, so that must be refreshed first.
float researchLevelOf(const empire& e, unsigned technologies)
{
    const double gained = technologies ? e.getStat(L"ResLevels") / double(technologies) : 0.0;
    return empireState.researchLevels.resStartLevel + float(gained);
}

} // namespace

void updateResearchLevelStats()
{
    ResearchLevels& r = empireState.researchLevels;
    r.resStartLevel = getFormulaConstant(L"RES_START_LEVEL", 0.f);
    r.levelGainCurve = getFormulaConstant(L"LEVEL_GAIN_CURVE", 1.0f);
    if (networkLink->isClient())
        return; // the server sends the rest
    const float pipBase = getFormulaConstant(L"PIP_BASE_SCALE", 12.0f);
    const unsigned technologies = getTechnologyCount();
    float sum = 0, highest = 0;
    int counted = 0;
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        const empire* e = getEmpire(i);
        // Read as a signed byte, only ids 1 to 127 count: 0 is skipped, and 200 becomes -56 and is
        // skipped too.
        if (!e->isValid() || static_cast<signed char>(e->ID) <= 0)
            continue;
        const float level = researchLevelOf(*e, technologies);
        sum += level;
        highest = std::max(highest, level);
        ++counted;
    }
    r.averageResearchLevel = counted > 0 ? sum / float(counted) : 0.f;
    r.maxResearchLevel = highest;
    // The scale never falls below the base. With base 12 and highest level 2, a curve of 1.5 gives
    // 27, while 0.5 would give 3 and is held at 12.
    r.pipScale = std::max(pipBase, pipBase * std::pow(r.levelGainCurve, r.maxResearchLevel));
}
