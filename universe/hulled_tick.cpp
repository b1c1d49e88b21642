// The ship tick: the "tick" hook, each subsystem at its definition's rate, the base tick, the deferred damage
// recount and the weapons.
#include "universe/design_link.h"
#include "universe/hulled.h"
#include "universe/object_hooks.h"

namespace {

constexpr float period10 = 0.1f, period4 = 0.25f, period2 = 0.5f, period1 = 1.0f;
constexpr float recalcIdle = 0.1f, recalcStart = 0.5f, recalcAfter = 1.5f;

// Which of the four rates are due in this tick, with the time each has gathered; bit 1 << code of `mask` is set
// for each due code, always for 0.
struct DueRates {
    bool due[5] = {true, false, false, false, false};
    float time[5] = {0, 0, 0, 0, 0};
    unsigned mask = 1u << TR_Always;
};

constexpr float periods[5] = {0, period10, period4, period2, period1};

} // namespace

void objHulled::tickSubSystems(EffectEvent& event, float dt)
{
    float* accumulators[5] = {nullptr, &tickTime10, &tickTime4, &tickTime2, &tickTime1};
    DueRates rates;
    rates.time[0] = dt;
    for (int r = 1; r < 5; ++r) {
        *accumulators[r] += dt;
        rates.due[r] = *accumulators[r] >= periods[r];
        rates.time[r] = *accumulators[r];
        if (rates.due[r])
            rates.mask |= 1u << r;
    }
    // Only the due codes tick: when the design has no subsystem at any of them, the states are not read at all.
    if (rates.mask & ~systems.record().idleTickRates)
        tickDueSubSystems(event, rates.due, rates.time);
    for (int r = 1; r < 5; ++r)
        if (rates.due[r])
            *accumulators[r] = 0;
}

void objHulled::tickDueSubSystems(EffectEvent& event, const bool (&due)[5], const float (&gathered)[5])
{
    DesignLink& design = *designLink;
    for (unsigned i = 0; i < systems.count(); ++i) {
        SysRef& ref = systems[i];
        const int rate = systems.facts(i).tickRate;
        if (rate < 0 || rate > 4 || !due[rate])
            continue;
        const bool wasActive = ref.isActive();
        const float before = ref.HP;
        design.setEventAmount(event, gathered[rate]);
        design.tickSubSystem(ref.system, event, ref);
        if (ref.HP != before) {
            changeDamageValue(before - ref.HP);
            if (ref.HP > before && damageRecalcTime <= recalcIdle)
                damageRecalcTime = recalcStart;
        }
        if (wasActive && !ref.isActive())
            loseControlIfNeeded();
    }
}

// What this tick will read after the "tick" hook, asked for before it runs so that the hook's time hides the
// misses: the ship's own fields past the base object (the walk over a system's children asks only for the base
// object's lines) and the AI handler, whose orders the base tick runs. Nothing here reads a line it asks for: a
// decision on those would wait for it.
void objHulled::prefetchTickData() const
{
    const char* at = reinterpret_cast<const char*>(this);
    for (size_t offset = sizeof(generic_object); offset < sizeof(objHulled); offset += 64)
        __builtin_prefetch(at + offset, 1);
    if (ai) {
        __builtin_prefetch(ai, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(ai) + 64, 1);
    }
}

void objHulled::tick(float dt)
{
    prefetchTickData();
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
