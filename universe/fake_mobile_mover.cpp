// Replica motion: interpolation between server samples, and the announced orbits.
#include "universe/fake_mobile_mover.h"

#include <irrlicht/irrMath.h>

#include "app/session_state.h"

using irr::core::quaternion;
using irr::core::vector3df;

namespace {

// Extrapolation past the newest sample stops after this many seconds.
constexpr double extrapolationLimit = 0.125;

quaternion orientationOf(const vector3df& degrees) { return quaternion(degrees * irr::core::DEGTORAD); }

vector3df degreesOf(const quaternion& q)
{
    vector3df euler;
    q.toEuler(euler);
    return euler * irr::core::RADTODEG;
}

} // namespace

// The sub-mover exists from the start, so the other methods test only its active flag and never
// for null.
FakeMobileMover::FakeMobileMover() : orbit(std::make_unique<OrbitOtherMover>()) { orbit->active = false; }

FakeMobileMover::~FakeMobileMover() = default;

void FakeMobileMover::tick(float dt, generic_object& owner)
{
    object = &owner;
    if (!orbit->active) {
        // The place on the line follows from the owner's clock, not from dt, so uneven steps add
        // up no error.
        owner.position = positionAt(owner.time);
        owner.rotation = degreesOf(rotationAt(owner.time));
        return;
    }
    orbit->tick(dt, owner);
    // A later sample interpolates from where the orbit left the object.
    snapshot(owner);
}

void FakeMobileMover::snapshot(const generic_object& owner)
{
    // With both ends equal, positionAt yields this same point for any time, so the object rests
    // where the orbit left it until a new sample comes.
    startPosition = endPosition = owner.position;
    startVelocity = endVelocity = owner.velocity;
    startAcceleration = endAcceleration = owner.acceleration;
}

vector3df FakeMobileMover::positionAt(double x) const
{
    const float span = float(endTime - startTime);
    if (x <= startTime || span == 0)
        return startPosition;
    // A sample older than the start (a late packet) is where the server last saw the object: go there rather than
    // extrapolate backwards by the inverse of a tiny span.
    if (span < 0)
        return endPosition;
    // With samples at 10.0 s (X 0) and 10.2 s (X 4), time 10.1 gives f = 0.5 and X 2, and 10.3
    // gives 1.5 and X 6. From 10.325 on f stays at 1.625, so the object waits at X 6.5.
    float f = float((x - startTime) / (endTime - startTime));
    if (x >= endTime + extrapolationLimit)
        f = float(extrapolationLimit / (endTime - startTime) + 1);
    return startPosition * (1 - f) + endPosition * f;
}

quaternion FakeMobileMover::rotationAt(double x) const
{
    if (x <= startTime || float(endTime - startTime) == 0)
        return startFacing;
    // Facing is not extrapolated. A sample older than the start also ends here, so slerp only gets
    // fractions between 0 and 1.
    if (x >= endTime)
        return endFacing;
    quaternion q;
    q.slerp(startFacing, endFacing, float((x - startTime) / (endTime - startTime)));
    return q;
}

vector3df FakeMobileMover::getDisplacement(float t, const generic_object& owner) const
{
    if (orbit->active)
        return orbit->getDisplacement(t, owner);
    // Here t plays no part: the result is the way from the stored position to the point on the
    // line at the current game time.
    return positionAt(currentGameTime()) - owner.position;
}

vector3df FakeMobileMover::getFuturePosition(float t, const generic_object& owner) const
{
    if (orbit->active)
        return orbit->getFuturePosition(t, owner);
    return getDisplacement(t, owner) + owner.position;
}

vector3df FakeMobileMover::getRotation(float t, const generic_object& owner)
{
    if (orbit->active)
        return orbit->getRotation(t, owner);
    return degreesOf(rotationAt(currentGameTime()));
}

ShownMotion::Turn FakeMobileMover::shownTurn(float& spinRate) const
{
    if (orbit->active)
        return orbit->shownTurn(spinRate);
    spinRate = 0;
    return ShownMotion::Turn::asStored;
}

void FakeMobileMover::setDestination(const vector3df& point, const vector3df& velocity) { setDestination(point); }

void FakeMobileMover::setDestination(const vector3df& point)
{
    destination = point;
    hasDestination = true;
    target.release();
}

void FakeMobileMover::setTarget(generic_object* newTarget)
{
    // Naming the same target again changes nothing. A new one leaves the stored destination point
    // as it was.
    if (newTarget == target.get())
        return;
    target.set(newTarget);
    hasDestination = true;
}

void FakeMobileMover::applyUpdate(const vector3df& position, const vector3df& rotation, double time)
{
    // Starting from the object's present place avoids a jump: if it has run on to X 6 and the
    // sample says X 5, it glides back from 6 to 5.
    if (object) {
        startTime = object->time;
        startPosition = object->position;
        startFacing = orientationOf(object->rotation);
    } else {
        // Both ends become the sample, so any time yields it. The old endTime has to be read
        // before it is overwritten below.
        startTime = endTime;
        startPosition = position;
        startFacing = orientationOf(rotation);
    }
    endTime = time;
    endPosition = position;
    endFacing = orientationOf(rotation);
}

void FakeMobileMover::startOrbit(const OrbitBlock& block, const vector3df& offset, generic_object* centre)
{
    // While this is set, applyUpdate still stores samples, but the snapshot after each orbit tick
    // replaces their positions.
    orbit->active = true;
    orbit->setBlock(block);
    orbit->offset = offset;
    orbit->setCentre(centre);
}

void FakeMobileMover::stopOrbit()
{
    if (!orbit->active)
        return;
    orbit->active = false;
    orbit->setCentre(nullptr);
}

void applyUpdateIfReplica(MoveHandler* mover, const vector3df& position, const vector3df& rotation)
{
    // The kind cannot tell a replica, since this class reports freeFlightKind, so the type itself
    // is tested. A null mover fails the cast and is skipped.
    if (auto* replica = dynamic_cast<FakeMobileMover*>(mover))
        replica->applyUpdate(position, rotation, currentGameTime());
}
