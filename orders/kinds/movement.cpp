// Approaching, coasting and stopping.
#include "orders/kinds/internal/movement.h"

#include <cmath>
#include <numbers>

#include "foundation/random.h"
#include "orders/kinds/move_order.h"
#include "orders/object_ai.h"
#include "universe/mobile_mover.h"

// Steers units on behalf of the orders by setting destinations or targets on their movers.
// Approaching works as a repeated test: an order calls it at each step, and it either keeps the
// unit flying or lets it coast to a halt, telling the caller whether the unit is near enough.
// Circling instead queues a move order, and stopping means making the present position the
// destination.
MobileMover* mobileMoverOf(const generic_object* unit) { return dynamic_cast<MobileMover*>(unit->getMover()); }

bool comeAlongside(generic_object* target, generic_object* unit)
{
    // With radii 10 and 5, e is 30: the unit steers until the centres are 30 apart, but the result
    // is already true from 45 on.
    const float e = 2 * (target->radius + unit->radius);
    return approachObject(target, unit, e / 2, e);
}

bool parkedAt(const generic_object* unit, const generic_object* at)
{
    const MobileMover* mover = mobileMoverOf(unit);
    return mover && mover->getOrbitTarget() == at && mover->getThrust() <= 0.0001f;
}

void stopUnit(generic_object* unit) { unit->setDestination(unit->getPosition()); }

float distanceBetween(const generic_object* a, const generic_object* b)
{
    // Either may be ticked by another thread (a target in another system): each is read as the other's tick sees it.
    if (a->getParent() == b->getParent())
        return a->seenRelativePosition().getDistanceFrom(b->seenRelativePosition());
    return a->seenPosition().getDistanceFrom(b->seenPosition());
}

float reachRadius(const generic_object* target) { return target->getKind() == kindSystem ? 0.f : target->radius; }

void coastToHalt(generic_object* unit, MobileMover& mover)
{
    const float speed = unit->velocity.getLength();
    const float timeToStop = speed / float(mover.getThrust() / unit->getTotalMass());
    const irr::core::vector3df here = unit->getPosition();
    // Braking distance is half the speed times the stopping time. At speed 20 and a deceleration
    // of 4 that is 5 seconds and 50 units, so the point lies 40 ahead.
    const irr::core::vector3df coast = here + unit->velocity * (timeToStop * 0.5f * 0.8f);
    const generic_object* container = unit->getParent();
    const float room = container ? container->radius * 0.95f : 0.f;
    if (container && coast.getDistanceFromSQ(container->getPosition()) <= room * room)
        mover.setDestination(coast);
    else
        mover.setDestination(here);
}

bool approachObject(generic_object* target, generic_object* unit, float range, float closeRange)
{
    const float d = distanceBetween(target, unit);
    const float reach = unit->radius + reachRadius(target);
    MobileMover* mover = mobileMoverOf(unit);
    if (d > reach + range) {
        if (mover)
            mover->setTarget(target);
        // Can be true while the unit is still steering, but only if closeRange is larger than
        // range; with a smaller one the result stays false until the unit is within range.
        return d <= reach + closeRange;
    }
    // Without the thrust test coastToHalt would divide by zero. The 0.01 test leaves a unit alone
    // that already has its destination where it is.
    if (mover && mover->getThrust() > 0 && mover->getDestination().getDistanceFrom(unit->getPosition()) > 0.01f)
        coastToHalt(unit, *mover);
    return true;
}

void brakeToStop(generic_object* unit)
{
    MobileMover* mover = mobileMoverOf(unit);
    if (!mover)
        return;
    if (mover->getThrust() == 0) {
        stopUnit(unit);
        return;
    }
    if (mover->getDestination().getDistanceFrom(unit->getPosition()) > 0.01f)
        coastToHalt(unit, *mover);
}

void circleTarget(generic_object* unit, ObjectAI& ai, const generic_object* target, float circleRadius, float slack)
{
    const irr::core::vector3df centre = target->seenPosition();
    irr::core::vector3df dir = centre - unit->getPosition();
    if (dir.getLengthSQ() > 1e-8f)
        dir.normalize();
    // p1 and p2 stand at right angles to dir and to each other and are equally long, so weighting
    // them with cosine and sine traces a circle. For a level dir both are circleRadius long.
    const irr::core::vector3df p1 = dir.crossProduct({0, circleRadius, 0});
    const irr::core::vector3df p2 = p1.crossProduct(dir);
    const float angle = float(rand15()) * 2.f * std::numbers::pi_v<float> / 32767.f;
    const irr::core::vector3df point = centre + p1 * std::cos(angle) + p2 * std::sin(angle);
    ai.setOrder(std::make_unique<move_order>(point, slack), false);
}

void leaveErrand(generic_object* unit, const generic_object* containerAtIssue)
{
    generic_object* now = unit->getParent();
    if (containerAtIssue && now != containerAtIssue && now && now->getKind() != kindGalaxy) {
        irr::core::vector3df toward = unit->getPosition() - now->getPosition();
        // Keeps the unit's direction from the centre and changes only the distance: in a container
        // of radius 500 the new destination lies 450 out.
        toward.setLength(0.9f * now->radius);
        unit->setDestination(now->getPosition() + toward);
        return;
    }
    // Coasts on: the point its motion would reach in a second.
    if (unit->getMover())
        unit->setDestination(unit->getPosition() + unit->velocity + unit->acceleration * 0.5f);
}
