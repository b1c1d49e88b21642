// The planet tick: structures and the "tick" hook ten times a second, abandonment, the governor, then the base.
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/habitation.h"
#include "universe/object_hooks.h"
#include "universe/order_link.h"

namespace {
constexpr float structureStep = 0.1f; // 0.10000000149011612 as a double
constexpr float governorInterval = 1.0f;
const std::wstring defaultBuildList = L"default";
} // namespace

// One 0.1-second step of an owned planet: the abandonment check, the hook and the structures.
void objHabitation::tickStructures(float step)
{
    ScopedEvent event(this, this, step);
    if (residents < 1.0f && abandonTime <= 0)
        abandonTime = 0.125f;
    runPlanetTickHook(this, step);
    DesignLink& design = *designLink;
    for (size_t i = 0; i < structures.size() && isValid(); ++i)
        if (event.get())
            design.tickSubSystem(structures[i].instance, *event.get(), structures[i].ref);
}

void objHabitation::tickAbandonment(float dt)
{
    if (abandonTime <= 0)
        return;
    abandonTime -= dt;
    if (abandonTime <= 0 && isValidOwner(owner))
        setOwner(empireOf(empireLink->noOwnerEmpire()));
}

void objHabitation::tickGovernor(float dt)
{
    if (!useGovernor || !isValidOwner(owner))
        return;
    governorTime += dt;
    if (governorTime <= governorInterval)
        return;
    // Backs off for 3 seconds after a pass that queued nothing, for 10 when the owner has no such list.
    build_priorities* list = owner->findBuildList(governorType ? *governorType : defaultBuildList);
    if (!list)
        governorTime = -9.0f;
    else
        governorTime = orderLink->evaluateBuildList(list, this) ? 0.0f : -2.0f;
}

void objHabitation::tick(float dt)
{
    tickTime += dt;
    if (tickTime >= structureStep) {
        if (isValidOwner(owner)) {
            tickStructures(tickTime);
            if (!isValid())
                return;
        }
        tickTime = 0;
    }
    tickAbandonment(dt);
    tickGovernor(dt);
    generic_object::tick(dt);
    shownDamage.publish(*this);
}

bool objHabitation::seenDamage(float& val, float& max) const
{
    return tickedByThisThread() ? generic_object::seenDamage(val, max) : shownDamage.read(val, max);
}
