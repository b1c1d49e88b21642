// What the damage passes ask of a ship hit on one side: its two subsystem lists for that side and each
// subsystem's record, hit points and effects. The design library runs the passes (EffectLink::runDamagePasses).
#pragma once
#include <cstddef>

struct effect_data;
struct SysRef;

// A ship answers for one hit, on the side the hit came from, under its system lock. Slots are positions in the
// ship's subsystem array; the two lists name slots in the order the passes walk them.
class DamagePassSubject {
public:
    // The side's subsystems that have OnGlobalDamage effects, in pre-damage order.
    virtual size_t preDamageCount() const = 0;
    virtual unsigned preDamageSlot(size_t i) const = 0;
    // All the side's subsystems, in damage order.
    virtual size_t damageCount() const = 0;
    virtual unsigned damageSlot(size_t i) const = 0;

    virtual bool isActive(unsigned slot) const = 0;
    virtual bool isDestroyed(unsigned slot) const = 0;
    // Whether the subsystem's definition has OnDamage effects.
    virtual bool hasDamageEffects(unsigned slot) const = 0;
    virtual float hitPoints(unsigned slot) const = 0;
    virtual void setHitPoints(unsigned slot, float hp) = 0;
    // The record the event names as `dest` while the subsystem's effects run.
    virtual SysRef* record(unsigned slot) = 0;
    // The subsystem's applied effects, in its definition's order.
    virtual size_t effectCount(unsigned slot) const = 0;
    virtual const effect_data& effect(unsigned slot, size_t i) const = 0;
    // Destroys a subsystem left with no hit points (its explosion, deactivation and OnDestruct effects).
    virtual void destroy(unsigned slot) = 0;
    // False once the ship itself was destroyed meanwhile: the passes stop at once.
    virtual bool shipValid() const = 0;

protected:
    ~DamagePassSubject() = default;
};
