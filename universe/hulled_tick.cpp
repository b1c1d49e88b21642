// The ship tick: the "tick" hook, each subsystem at its definition's rate, the base tick, the deferred damage
// recount and the weapons.
#include "universe/design_link.h"
#include "universe/hulled.h"
#include "universe/object_hooks.h"

namespace {

constexpr float period10 = 0.1f, period4 = 0.25f, period2 = 0.5f, period1 = 1.0f;
constexpr float recalcIdle = 0.1f, recalcStart = 0.5f, recalcAfter = 1.5f;

// Which of the four rates are due in this tick, with the time each has gathered.
struct DueRates {
    bool due[5] = {true, false, false, false, false};
    float time[5] = {0, 0, 0, 0, 0};
};

} // namespace

void objHulled::tickSubSystems(EffectEvent& event, float dt)
{
    float* accumulators[5] = {nullptr, &tickTime10, &tickTime4, &tickTime2, &tickTime1};
    const float periods[5] = {0, period10, period4, period2, period1};
    DueRates rates;
    rates.time[0] = dt;
    for (int r = 1; r < 5; ++r) {
        *accumulators[r] += dt;
        rates.due[r] = *accumulators[r] >= periods[r];
        rates.time[r] = *accumulators[r];
    }
    DesignLink& design = *designLink;
    for (unsigned i = 0; i < systems.count(); ++i) {
        SysRef& ref = systems[i];
        const int rate = systems.facts(i).tickRate;
        if (rate < 0 || rate > 4 || !rates.due[rate])
            continue;
        const bool wasActive = ref.isActive();
        const float before = ref.HP;
        design.setEventAmount(event, rates.time[rate]);
        design.tickSubSystem(ref.system, event, ref);
        if (ref.HP != before) {
            changeDamageValue(before - ref.HP);
            if (ref.HP > before && damageRecalcTime <= recalcIdle)
                damageRecalcTime = recalcStart;
        }
        if (wasActive && !ref.isActive())
            loseControlIfNeeded();
    }
    for (int r = 1; r < 5; ++r)
        if (rates.due[r])
            *accumulators[r] = 0;
}

void objHulled::tick(float dt)
{
    float t = dt;
    if (parent) {
        t = float(parent->time - time);
        if (t < 0)
            return; // the parent has not caught up with this ship yet
    }
    ScopedEvent event(this, this, t);
    if (isValid()) {
        runShipTickHook(this, t);
        if (event.get())
            tickSubSystems(*event.get(), t);
    }
    generic_object::tick(t);
    if (!isValid())
        return;
    if (damageRecalcTime > recalcIdle) {
        damageRecalcTime += t;
        if (damageRecalcTime > recalcAfter) {
            damageRecalcTime = 0;
            recalculateDamage();
        }
    }
    if (!weapons.empty())
        tickWeapons(t);
    shownDamage.publish(*this);
}

bool objHulled::seenDamage(float& val, float& max) const
{
    return tickedByThisThread() ? generic_object::seenDamage(val, max) : shownDamage.read(val, max);
}
