// The damage passes: reactions first, in pre-damage order, then hit points in damage order.
#include "design/effects/damage_passes.h"

#include <algorithm>

#include "design/effects/effect.h"
#include "universe/damage_passes.h"

namespace {

// Walks one hit through a ship's subsystems in two passes that share the event and a running total
// of hit points taken. The first pass lets reactions change the hit; the second goes slot by slot,
// running OnDamage reactions and then taking hit points from what damage is left. Each step
// answers with a PassEnd: next lets the walk go on, done ends it with the ship still valid, and
// shipGone ends it at once, because destroying a subsystem can invalidate the ship.
enum class PassEnd { next, done, shipGone };

// Every OnGlobalDamage reaction of the subsystem until one answers DISABLE or SKIP. The state is not reset between
// subsystems: an answer given to one also cuts the reactions of those after it short.
void runGlobalReactions(EffectEvent& event, DamagePassSubject& ship, unsigned slot)
{
    event.setDest(ship.record(slot));
    for (size_t i = 0, n = ship.effectCount(slot); i < n; ++i) {
        const effect_data& data = ship.effect(slot, i);
        data.effect->OnGlobalDamage(event, data);
        if (event.state == ESC_DISABLE || event.state == ESC_SKIP)
            break;
    }
    event.setDest(nullptr);
}

PassEnd preDamagePass(EffectEvent& event, DamagePassSubject& ship, float& dealt)
{
    for (size_t i = 0; i < ship.preDamageCount(); ++i) {
        const unsigned slot = ship.preDamageSlot(i);
        if (!ship.isActive(slot))
            continue;
        const float before = ship.hitPoints(slot);
        runGlobalReactions(event, ship, slot);
        // Reactions may change hit points themselves, so their share is measured: a fall from 50
        // to 30 adds 20, and a rise lowers the total.
        dealt += before - ship.hitPoints(slot);
        if (ship.hitPoints(slot) <= 0)
            ship.destroy(slot);
        if (!ship.shipValid())
            return PassEnd::shipGone;
        // Done here also keeps the damage pass from running; SKIP alone does not end the pass.
        if (event.state == ESC_DISABLE || event.damage <= 0)
            return PassEnd::done;
    }
    return PassEnd::next;
}

// Every OnDamage reaction of an active subsystem, whatever they answer; then what the answer means for the walk.
PassEnd runDamageReactions(EffectEvent& event, DamagePassSubject& ship, unsigned slot, bool& skipSlot)
{
    if (ship.isActive(slot)) {
        event.setDest(ship.record(slot));
        for (size_t i = 0, n = ship.effectCount(slot); i < n; ++i) {
            const effect_data& data = ship.effect(slot, i);
            data.effect->OnDamage(event, data);
        }
        event.setDest(nullptr);
    }
    // Reactions can use up the hit points without marking the slot destroyed. Skipping it
    // afterwards keeps the walk from destroying it twice.
    if (ship.hitPoints(slot) <= 0 && !ship.isDestroyed(slot)) {
        ship.destroy(slot);
        skipSlot = true;
        if (!ship.shipValid())
            return PassEnd::shipGone;
        return event.state == ESC_DISABLE ? PassEnd::done : PassEnd::next;
    }
    skipSlot = event.state == ESC_SKIP;
    return event.state == ESC_DISABLE ? PassEnd::done : PassEnd::next;
}

PassEnd damagePass(EffectEvent& event, DamagePassSubject& ship, float& dealt)
{
    for (size_t i = 0; i < ship.damageCount(); ++i) {
        const unsigned slot = ship.damageSlot(i);
        if (ship.isDestroyed(slot))
            continue;
        // An answer given for an earlier slot, or in the first pass, must not decide for this one.
        event.state = ESC_NOCHANGE;
        if (ship.hasDamageEffects(slot)) {
            bool skipSlot = false;
            const PassEnd end = runDamageReactions(event, ship, slot, skipSlot);
            if (end != PassEnd::next)
                return end;
            if (skipSlot)
                continue;
        }
        const float hp = ship.hitPoints(slot);
        // Damage 30 against 20 hit points absorbs 20 and leaves 10 for the next slot. The floor of
        // 0 keeps negative hit points from adding damage.
        const float absorbed = std::max(0.f, std::min(event.damage, hp));
        ship.setHitPoints(slot, hp - absorbed);
        event.damage -= absorbed;
        dealt += absorbed;
        if (hp - absorbed <= 0)
            ship.destroy(slot);
        if (!ship.shipValid())
            return PassEnd::shipGone;
        if (event.damage <= 0)
            return PassEnd::done;
    }
    return PassEnd::done;
}

} // namespace

bool runDamagePasses(EffectEvent& event, DamagePassSubject& ship, float& dealt)
{
    float taken = 0;
    PassEnd end = preDamagePass(event, ship, taken);
    if (end == PassEnd::next)
        end = damagePass(event, ship, taken);
    if (end == PassEnd::shipGone)
        return false;
    // Written only for a valid ship; otherwise the caller's value stays as it was.
    dealt = event.damage + taken;
    return true;
}
