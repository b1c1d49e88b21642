// Planet population, owner change with the loss of a planet, and destruction.
#include <algorithm>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/localisation.h"
#include "universe/constructible.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/habitation.h"
#include "universe/object_graphics.h"
#include "universe/object_hooks.h"
#include "universe/system_stats.h"

namespace {
const std::wstring workersState = L"Workers";

bool gameRuns() { return appState.gameStarted.load(std::memory_order_acquire); }
} // namespace

void objHabitation::modPopulation(empire* who, float x)
{
    // Callers hand the planet's own owner link almost always: that needs no lookup.
    ObjectOwner* link = who && who == empireOf(ownerLink) ? ownerLink : empireLink->ownerOf(who);
    if (x < 0) {
        // The statistic loses what the planet really loses: never more than its population, and as a loss (a
        // negative amount in loss mode would count as a gain).
        if (isValidOwner(link))
            link->addToStat("Population", 2, std::min(-x, population));
        const float r = residents + x;
        population -= residents;
        if (r <= 0) {
            residents = 0;
            abandonTime = 0.5f;
        } else {
            residents = r;
            population += r;
        }
    } else {
        residents += x;
        population += x;
        if (isValidOwner(link))
            link->addToStat("Population", 1, x);
    }
    State& workers = getOrCreateState(workersState);
    workers.val = population;
    workers.max = maxPopulation;
}

// "#c:red##link:o<system>#<planet><lost text>#link##c#" in the previous owner's war log.
void objHabitation::announceLoss(ObjectOwner* previous)
{
    std::wstring text = L"#c:red##link:o" + std::to_wstring(parent ? parent->getUID() : 0u) + L"#" + name;
    text += translate(L"#EM_PlanetLost");
    text += L"#link##c#";
    previous->postMessage(text, "war", 0, -1.0);
}

// Items that have not really started are dropped when the planet leaves a real empire, last first.
void objHabitation::dropUnstartedItems()
{
    for (size_t i = buildQueue.size(); i-- > 0;)
        if (i < buildQueue.size() && buildQueue[i]->progress() < 0.001f)
            removeFromQueue(buildQueue[i]);
}

void objHabitation::setOwner(empire* newEmpire)
{
    ObjectOwner* previous = owner;
    ObjectOwner* newOwner = empireLink->ownerOf(newEmpire);
    if (newOwner == previous)
        return;
    if (isGalaxyTearingDown()) {
        generic_object::setOwner(newEmpire);
        ownerLink = newOwner;
        return;
    }
    // A dying planet cannot refuse to lose its owner: a refusal would leave it registered after its death.
    if (gameRuns() && isValid() && planetOwnerChangeVetoed(this, empireOf(previous), newEmpire))
        return;
    if (gameRuns() && isValidOwner(previous))
        announceLoss(previous);
    const double count = double(structures.size());
    if (isValidOwner(previous)) {
        previous->addToStat("Structure", 2, count);
        previous->addToStat("Population", 2, population);
    }
    if (isValidOwner(newOwner)) {
        newOwner->addToStat("Structure", 1, count);
        newOwner->addToStat("Population", 1, population);
    }
    if (isValidOwner(previous) && !isValidOwner(newOwner))
        dropUnstartedItems();
    if (previous && newOwner) {
        DesignLink& design = *designLink;
        for (structEntry& entry : structures)
            design.onOwnerChange(entry.instance, this, entry.ref, previous->asEmpire(), newEmpire);
    }
    generic_object::setOwner(newEmpire);
    ownerLink = newOwner;
    abandonTime = -1;
}

void objHabitation::kill(bool silent)
{
    if (!isValid())
        return;
    if (gameRuns() && planetDestroyVetoed(this, silent))
        return;
    while (!structures.empty())
        removeStructure(0);
    EmpireLink& empires = *empireLink;
    if (gameRuns() && !silent && graphics && isVisibleTo(empires.playerEmpire())) {
        if (graphics->meshEffectValue() < 1.0f)
            graphics->addObjectParticles("planet_explode");
    }
    if (StatsTable* table = parent ? parent->getStats() : nullptr) {
        if (ObjectOwner* special = empires.noOwnerEmpire())
            addPlanet(*table, special->asEmpire(), -1);
    }
    generic_object::kill(silent);
}
