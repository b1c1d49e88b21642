// Ship repair: hit points back to the subsystems, destroyed ones rebuilt past half their durability, the rest
// handed on to a docked ship; and the deferred recount of the "Damage" state.
#include <algorithm>

#include "foundation/random.h"
#include "universe/design_link.h"
#include "universe/hulled.h"

namespace {
const std::wstring damageState = L"Damage";
constexpr float fullSnap = 0.9998999834060669f; // repaired this close to full counts as full
constexpr float recalcIdle = 0.1f, recalcStart = 0.5f;
} // namespace

// Repairs one record by up to `amount`; returns what it took.
float objHulled::repairRecord(SysRef& ref, float amount)
{
    DesignLink& design = *designLink;
    const float durability = design.durability(ref.system);
    if (!(ref.HP < durability))
        return 0;
    const float gain = std::min(durability - ref.HP, amount);
    ref.HP += gain;
    if (ref.HP > fullSnap * durability)
        ref.HP = durability;
    if (ref.isDestroyed() && ref.HP > durability * 0.5f) {
        design.onConstruct(ref.system, this, ref);
        design.onActivate(ref.system, this, ref);
        ref.state = SS_Active;
    }
    return gain;
}

// What a repair leaves over goes to one docked object, when that is a ship.
void objHulled::repairDocked(float amount)
{
    if (docked.empty())
        return;
    generic_object* object = docked[size_t(rand15() >> 2) % docked.size()].object;
    if (object->getKind() == kindHulled)
        static_cast<objHulled*>(object)->repair(amount);
}

void objHulled::repair(float amount)
{
    const unsigned n = systems.count();
    const unsigned start = n ? unsigned(rand15() >> 2) % n : 0;
    float repaired = 0;
    for (unsigned k = 0; k < n && amount > 0; ++k) {
        const float gain = repairRecord(systems[(start + k) % n], amount);
        repaired += gain;
        amount -= gain;
    }
    if (repaired > 0) {
        changeDamageValue(-repaired);
        if (damageRecalcTime <= recalcIdle)
            damageRecalcTime = recalcStart;
    }
    if (amount > 0)
        repairDocked(amount);
}

void objHulled::repairSystem(float amount, SysRef* ref)
{
    if (!getHull() || systems.indexOf(ref) < 0)
        return;
    const float gain = repairRecord(*ref, amount);
    if (gain <= 0)
        return;
    changeDamageValue(-gain);
    if (damageRecalcTime <= recalcIdle)
        damageRecalcTime = recalcStart;
}

void objHulled::recalculateDamage()
{
    DesignLink& design = *designLink;
    float total = 0;
    for (unsigned i = 0; i < systems.count(); ++i) {
        const float durability = design.durability(systems[i].system);
        if (durability - 0.1f > systems[i].HP)
            total += durability - systems[i].HP;
    }
    getOrCreateState(damageState).val = total;
}
