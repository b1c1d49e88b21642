// Ship damage: the facing a hit reaches, the design's damage lists of that side, subsystem destruction and the
// loss of control that makes a derelict.
#include <algorithm>
#include <cmath>

#include "foundation/random.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/hulled.h"
#include "universe/object_graphics.h"

namespace {

const std::wstring damageState = L"Damage";
const std::wstring controlState = L"Control";
constexpr float controlLost = 0.0005f;
constexpr float halfDiagonal = 0.7071067690849304f;
constexpr float degreesToRadians = 0.01745329238474369f;
// The explosion's spread: up to 30 degrees either side of the subsystem's place.
constexpr float spreadRange = 1.0471975803375244f, spreadHalf = 0.5235987901687622f;

// The damage walk's next step after a pass.
enum class Walk { go_on, finish, abort };

int yawQuarter(float yawDegrees)
{
    float yaw = std::fmod(yawDegrees, 360.f);
    if (yaw < 0)
        yaw += 360.f;
    if (yaw < 45.f)
        return 0;
    if (yaw < 135.f)
        return 1;
    if (yaw < 225.f)
        return 2;
    return yaw < 315.f ? 3 : 0;
}

// What a subsystem can take of the damage: never negative, so that hit points already below zero never hand
// damage back.
float absorbable(float amount, float hp) { return std::clamp(std::min(amount, hp), 0.f, std::max(amount, 0.f)); }

} // namespace

int damageFacing(const irr::core::vector3df& ship, float yawDegrees, const irr::core::vector3df& source)
{
    const float a = ship.Z - source.Z, b = ship.X - source.X;
    const float c = std::fabs(b * halfDiagonal);
    const int direction = a > c ? 0 : (a < -c ? 2 : (b > 0 ? 1 : 3));
    return ((direction - yawQuarter(yawDegrees)) % 4 + 4) % 4;
}

// The side lists of a design are kept by their impact point, which is what ties a facing to its lists.
irr::core::vector2df impactPointOfFacing(int facing)
{
    static const irr::core::vector2df points[4] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}};
    return points[facing & 3];
}

float layoutPositionAngle(float x, float y)
{
    if (y == 0)
        return x < 0 ? 180.f : 0.f;
    if (x == 0)
        return y < 0 ? 90.f : 270.f;
    const float d = y / std::sqrt(x * x + y * y);
    const float e = std::atan(std::sqrt(1 - d * d) / d) * 57.29577951308232f;
    if (x > 0)
        return y > 0 ? e + 270.f : e + 90.f;
    return y < 0 ? 90.f - e : 270.f - e;
}

int objHulled::facingOf(const EffectEvent& event) const
{
    const generic_object* source = designLink->eventSource(event);
    if (source && source != this && source->isValid() && source->getParent() == parent)
        return damageFacing(position, rotation.Y, source->seenRelativePosition());
    return (rand15() >> 2) % 4;
}

void objHulled::changeDamageValue(float delta)
{
    getOrCreateState(damageState).val += delta;
}

void objHulled::destroySubSystem(SysRef& ref, unsigned index, bool explosion)
{
    DesignLink& design = *designLink;
    if (explosion && graphics) {
        const irr::core::vector2df at = systems.record().slots[index].position;
        const float spread = float(rand15()) * spreadRange / 32767.f - spreadHalf;
        graphics->attachShipParticles(ref.system, layoutPositionAngle(at.X, at.Y) * degreesToRadians, spread);
    }
    if (ref.state == SS_Active)
        design.onDeactivate(ref.system, this, ref);
    design.onDestruct(ref.system, this, ref);
    ref.state = SS_Destroyed;
}

// A ship whose crew control is gone passes to the special empire, which makes it a derelict.
// A missing "Control" state is no control at all.
void objHulled::loseControlIfNeeded()
{
    if (!isValidOwner(owner))
        return;
    const State* control = findState(controlState);
    if (!control || control->val <= controlLost)
        setOwner(empireOf(empireLink->noOwnerEmpire()));
}

// The side's pre-damage list: subsystems that react before damage is dealt. The lost hit points count as dealt.
bool objHulled::preDamagePass(EffectEvent& event, const DamageList& list, float& dealt, bool& destroyed,
                              bool visible)
{
    DesignLink& design = *designLink;
    for (unsigned k = 0; k < list.count; ++k) {
        const unsigned index = unsigned(list.indices[k]);
        if (index >= systems.count() || !systems[index].isActive())
            continue;
        SysRef& ref = systems[index];
        const float before = ref.HP;
        design.runDamageReactions(ref.system, event, ref, DamageReaction::global);
        dealt += std::max(before - ref.HP, 0.f);
        if (ref.HP <= 0) {
            destroySubSystem(ref, index, visible);
            destroyed = true;
        }
        if (!isValid())
            return false;
        if (design.eventState(event) == ESC_DISABLE || design.eventAmount(event) <= 0)
            return true;
    }
    return true;
}

// The side's damage list: each subsystem that still stands reacts, then takes what it can.
void objHulled::damagePass(EffectEvent& event, const DamageList& list, float& dealt, bool& destroyed, bool visible)
{
    DesignLink& design = *designLink;
    for (unsigned k = 0; k < list.count; ++k) {
        const unsigned index = unsigned(list.indices[k]);
        if (index >= systems.count() || systems[index].isDestroyed())
            continue;
        SysRef& ref = systems[index];
        design.setEventState(event, ESC_NOCHANGE);
        if (systems.facts(index).hasDamageReactions) {
            if (ref.isActive())
                design.runDamageReactions(ref.system, event, ref, DamageReaction::damage);
            const int state = design.eventState(event);
            if (ref.HP <= 0) {
                destroySubSystem(ref, index, visible);
                destroyed = true;
                if (state == ESC_DISABLE)
                    return;
                continue;
            }
            if (state == ESC_DISABLE)
                return;
            if (state == ESC_SKIP)
                continue;
        }
        float amount = design.eventAmount(event);
        const float absorbed = absorbable(amount, ref.HP);
        ref.HP -= absorbed;
        amount -= absorbed;
        design.setEventAmount(event, amount);
        dealt += absorbed;
        if (ref.HP <= 0) {
            destroySubSystem(ref, index, visible);
            destroyed = true;
        }
        if (amount <= 0)
            return;
    }
}

void objHulled::damage(EffectEvent& event)
{
    if (!isValid() || !getHull())
        return;
    DesignLink& design = *designLink;
    const DesignRecord& layout = systems.record(); // the ship holds its design until it is deleted
    const irr::core::vector2df side = impactPointOfFacing(facingOf(event));
    const bool visible = isVisibleTo(empireLink->playerEmpire());
    float dealt = 0;
    bool destroyed = false;
    if (!preDamagePass(event, layout.damageList(side, true), dealt, destroyed, visible))
        return; // the ship died in a reaction
    if (design.eventState(event) != ESC_DISABLE && design.eventAmount(event) > 0)
        damagePass(event, layout.damageList(side, false), dealt, destroyed, visible);
    if (destroyed)
        loseControlIfNeeded();
    const float total = design.eventAmount(event) + dealt;
    design.setEventAmount(event, total);
    addDamageTaken(total);
}

void objHulled::damageSystem(EffectEvent& event, SysRef* target)
{
    const int index = systems.indexOf(target);
    if (index < 0)
        return;
    DesignLink& design = *designLink;
    SysRef& ref = *target;
    const bool visible = isVisibleTo(empireLink->playerEmpire());
    float dealt = 0;
    bool settled = false;     // the reactions decided: no hit points are taken from it directly
    bool checkControl = true; // a reaction that passed the damage on or stopped it destroyed nothing
    if (systems.facts(unsigned(index)).hasDamageReactions) {
        if (ref.isActive()) {
            const float before = ref.HP;
            design.runDamageReactions(ref.system, event, ref, DamageReaction::damage);
            dealt += std::max(before - ref.HP, 0.f);
        }
        const int state = design.eventState(event);
        if (ref.HP <= 0 && !ref.isDestroyed() && isValid()) {
            destroySubSystem(ref, unsigned(index), visible);
            settled = true;
        } else if (state == ESC_DISABLE || state == ESC_SKIP) {
            settled = true;
            checkControl = false;
        }
    }
    float rest = design.eventAmount(event);
    if (!settled) {
        const float absorbed = absorbable(rest, ref.HP);
        ref.HP -= absorbed;
        rest -= absorbed;
        dealt += absorbed;
        if (ref.HP <= 0 && !ref.isDestroyed())
            destroySubSystem(ref, unsigned(index), visible);
    }
    if (checkControl && isValid())
        loseControlIfNeeded();
    // The base damage takes what was dealt; the caller sees the undealt rest.
    addDamageTaken(dealt);
    design.setEventAmount(event, rest);
}
