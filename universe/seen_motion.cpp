// How one object's tick reads another object's motion: directly under the lock it holds, else from the copy the
// other object's own thread published.
#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "universe/generic_object.h"
#include "universe/internal/shown_damage.h"

namespace {
const std::wstring damageState = L"Damage";
} // namespace

namespace {
// The copy's position now, a coasting object's extrapolated to the game clock.
irr::core::vector3df positionNow(const ShownMotion& shown)
{
    return shown.isCoasting() ? shown.positionAt(currentGameTime()) : shown.getPosition();
}

irr::core::vector3df ancestorsPosition(const generic_object* parent)
{
    irr::core::vector3df out;
    for (const generic_object* at = parent; at; at = at->getParent()) {
        const int kind = at->getKind();
        if (kind == kindGalaxy)
            break;
        out += kind == kindSystem ? at->position : positionNow(at->getShownMotion());
    }
    return out;
}
} // namespace

// Systems stay where they were made, so their own position is read as it is; any other ancestor (a planet a moon
// circles) adds its own published copy.
irr::core::vector3df generic_object::shownPosition() const
{
    return positionNow(getShownMotion()) + ancestorsPosition(getParent());
}

bool generic_object::tickedByThisThread() const
{
    const SystemLockable* home = threadData().homeSystem;
    return !home || home == enclosingSystem();
}

generic_object::SeenMotion generic_object::seenMotion() const
{
    if (tickedByThisThread()) {
        const MoveHandler* m = getMover();
        return {getPosition(), velocity, acceleration, m && m->canMove() && !m->isOrbiting()};
    }
    const ShownMotion& shown = getShownMotion();
    if (shown.isCoasting()) {
        const ShownMotion::Motion now = shown.motionAt(currentGameTime());
        return {now.position + ancestorsPosition(getParent()), now.velocity, now.acceleration, shown.isSteered()};
    }
    return {shownPosition(), shown.getVelocity(), shown.getAcceleration(), shown.isSteered()};
}

irr::core::vector3df generic_object::seenPosition() const
{
    return tickedByThisThread() ? getPosition() : shownPosition();
}

irr::core::vector3df generic_object::seenRelativePosition() const
{
    return tickedByThisThread() ? position : positionNow(getShownMotion());
}

irr::core::vector3df generic_object::seenRotation() const
{
    return tickedByThisThread() ? rotation : getShownMotion().getRotation();
}

bool generic_object::seenDamage(float& val, float& max) const
{
    if (!tickedByThisThread())
        return false;
    const State* damage = const_cast<generic_object*>(this)->findState(damageState);
    if (!damage)
        return false;
    val = damage->val;
    max = damage->max;
    return true;
}

void ShownDamage::publish(generic_object& object)
{
    if (!record && object.getStateChangeCounter() != searchedAt) {
        record = object.findState(damageState);
        searchedAt = object.getStateChangeCounter();
    }
    publish(record);
}
