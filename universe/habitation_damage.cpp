// Planet damage through the structures, and repair.
#include <algorithm>

#include "foundation/random.h"
#include "universe/design_link.h"
#include "universe/habitation.h"
#include "universe/object_graphics.h"
#include "universe/object_hooks.h"

namespace {
const std::wstring damageState = L"Damage";
} // namespace

void objHabitation::explodeStructure(const structEntry& entry)
{
    if (graphics)
        graphics->attachPlanetParticles(entry.instance);
}

// Structures with reactions to incoming damage see it first; one they leave without hit points explodes. The pass
// ends when the damage is used up or a reaction disables the event.
void objHabitation::preDamagePass(EffectEvent& event, float& amount)
{
    DesignLink& design = *designLink;
    for (size_t i = 0; i < structures.size();) {
        structEntry& entry = structures[i];
        if (!entry.ref.isActive() || !entry.facts.hasPreDamageReactions) {
            ++i;
            continue;
        }
        design.runDamageReactions(entry.instance, event, entry.ref, DamageReaction::global);
        if (i < structures.size() && structures[i].ref.HP <= 0) {
            explodeStructure(structures[i]);
            removeStructure(unsigned(i)); // the next entry moves into this place
        } else {
            ++i;
        }
        amount = design.eventAmount(event);
        if (amount <= 0 || design.eventState(event) == ESC_DISABLE)
            return;
    }
}

// From a random structure on, each absorbs what it can until the damage is used up.
void objHabitation::damagePass(EffectEvent& event, float& amount)
{
    DesignLink& design = *designLink;
    const size_t steps = structures.size();
    size_t i = steps ? size_t(rand15()) % steps : 0;
    for (size_t step = 0; step < steps && amount > 0 && !structures.empty(); ++step) {
        i %= structures.size();
        structEntry& entry = structures[i];
        design.setEventState(event, ESC_NOCHANGE);
        if (entry.ref.isActive() && entry.facts.hasDamageReactions) {
            design.runDamageReactions(entry.instance, event, entry.ref, DamageReaction::damage);
            amount = design.eventAmount(event);
            if (design.eventState(event) == ESC_SKIP) {
                ++i;
                continue;
            }
        }
        // Never negative: hit points a reaction left below zero must not hand damage back.
        const float absorbed = std::clamp(std::min(amount, entry.ref.HP), 0.f, amount);
        entry.ref.HP -= absorbed;
        amount -= absorbed;
        design.setEventAmount(event, amount);
        if (entry.ref.HP <= 0) {
            explodeStructure(entry);
            removeStructure(unsigned(i));
        } else {
            ++i;
        }
    }
}

void objHabitation::damage(EffectEvent& event)
{
    if (!isValid() || planetDamageVetoed(this, event))
        return;
    float amount = designLink->eventAmount(event);
    preDamagePass(event, amount);
    damagePass(event, amount);
    addDamageTaken(amount);
}

void objHabitation::repair(float amount)
{
    if (!isValid() || !(amount >= 0) || planetRepairVetoed(this, amount))
        return;
    DesignLink& design = *designLink;
    const size_t n = structures.size();
    const size_t start = n ? size_t(rand15()) % n : 0;
    for (size_t k = 0; k < n && amount > 0; ++k) {
        structEntry& entry = structures[(start + k) % n];
        const float gain = std::min(std::max(design.durability(entry.instance) - entry.ref.HP, 0.f), amount);
        entry.ref.HP += gain;
        amount -= gain;
    }
    if (amount > 0) {
        State& state = getOrCreateState(damageState);
        state.val -= std::min(amount, state.val);
    }
}
