// Planet population, owner change with the loss of a planet, and destruction.
#include <algorithm>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/localisation.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/object_hooks.h"
#include "universe/order_link.h"
#include "universe/system_stats.h"

namespace {
const std::wstring workersState = L"Workers";

bool gameRuns() { return appState.gameStarted.load(std::memory_order_acquire); }
} // namespace

void objHabitation::modPopulation(empire* link, float x)
{
    EmpireLink& empires = *empireLink;
    if (x < 0) {
        // The statistic loses what the planet really loses: never more than its population, and as a loss (a
        // negative amount in loss mode would count as a gain).
        if (empires.isValid(link))
            empires.modifyStat(link, "Population", 2, std::min(-x, population));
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
        if (empires.isValid(link))
            empires.modifyStat(link, "Population", 1, x);
    }
    State& workers = getOrCreateState(workersState);
    workers.val = population;
    workers.max = maxPopulation;
}

// "#c:red##link:o<system>#<planet><lost text>#link##c#" in the previous owner's war log.
void objHabitation::announceLoss(empire* previous)
{
    std::wstring text = L"#c:red##link:o" + std::to_wstring(parent ? parent->getUID() : 0u) + L"#" + name;
    text += translate(L"#EM_PlanetLost");
    text += L"#link##c#";
    empireLink->addMessage(previous, text, "war", 0, -1.0);
}

// Items that have not really started are dropped when the planet leaves a real empire, last first.
void objHabitation::dropUnstartedItems()
{
    OrderLink& orders = *orderLink;
    for (size_t i = buildQueue.size(); i-- > 0;)
        if (i < buildQueue.size() && orders.itemProgress(buildQueue[i]) < 0.001f)
            removeFromQueue(buildQueue[i]);
}

void objHabitation::setOwner(empire* newOwner)
{
    empire* previous = owner;
    if (newOwner == previous)
        return;
    if (isGalaxyTearingDown()) {
        generic_object::setOwner(newOwner);
        ownerLink = newOwner;
        return;
    }
    EmpireLink& empires = *empireLink;
    // A dying planet cannot refuse to lose its owner: a refusal would leave it registered after its death.
    if (gameRuns() && isValid() && planetOwnerChangeVetoed(this, previous, newOwner))
        return;
    if (gameRuns() && empires.isValid(previous))
        announceLoss(previous);
    const double count = double(structures.size());
    if (empires.isValid(previous)) {
        empires.modifyStat(previous, "Structure", 2, count);
        empires.modifyStat(previous, "Population", 2, population);
    }
    if (empires.isValid(newOwner)) {
        empires.modifyStat(newOwner, "Structure", 1, count);
        empires.modifyStat(newOwner, "Population", 1, population);
    }
    if (empires.isValid(previous) && !empires.isValid(newOwner))
        dropUnstartedItems();
    if (previous && newOwner) {
        DesignLink& design = *designLink;
        for (structEntry& entry : structures)
            design.onOwnerChange(entry.instance, this, entry.ref, previous, newOwner);
    }
    generic_object::setOwner(newOwner);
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
        GraphicsLink& gfx = *graphicsLink;
        if (gfx.meshEffectValue(graphics) < 1.0f)
            gfx.addObjectParticles(graphics, "planet_explode");
    }
    if (StatsTable* table = parent ? parent->getStats() : nullptr) {
        if (empire* special = empires.noOwnerEmpire())
            addPlanet(*table, special, -1);
    }
    generic_object::kill(silent);
}
