// The free-flight tick: orbit, drift, formation keeping, approach with a braking curve, interception; and the
// orientation shown between ticks.
#include "universe/mobile_mover.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numbers>

#include <irrlicht/irrMath.h>

#include "universe/internal/intercept.h"
#include "universe/mover_messages.h"

using irr::core::vector3df;

using mobile_mover_detail::motionBytes;
using mobile_mover_detail::motionOf;

namespace {

std::atomic<bool> fakeRotation{false};

constexpr float formationReach = 2000; // beyond the object's radius: close enough to latch into formation
constexpr float longestLead = 15;      // seconds of the aimed object's motion that are led at most
constexpr float uselessIntercept = 60; // intercept times from here on give no lead

// v / |v|, or v itself when it is (nearly) zero.
vector3df unit(const vector3df& v)
{
    const float lengthSQ = v.getLengthSQ();
    if (std::fabs(lengthSQ) <= 1e-8f)
        return v;
    return v / std::sqrt(lengthSQ);
}

float degrees(float radians) { return radians * irr::core::RADTODEG; }

float intoFullTurn(float angle)
{
    if (angle < 0)
        return angle + 360;
    if (angle >= 360)
        return angle - 360;
    return angle;
}

} // namespace

void setFakeRotation(bool on) { fakeRotation.store(on, std::memory_order_relaxed); }
bool fakeRotationEnabled() { return fakeRotation.load(std::memory_order_relaxed); }

vector3df eulerFromDirection(const vector3df& v)
{
    const float yaw = degrees(std::atan2(v.X, v.Z));
    const float pitch = degrees(std::atan2(std::sqrt(v.X * v.X + v.Z * v.Z), v.Y)) - 90;
    return {intoFullTurn(pitch), intoFullTurn(yaw), 0};
}

MobileMover::~MobileMover() = default;

void MobileMover::tick(float dt, generic_object& object)
{
    tickPace = -1;
    // Every tick that can follow a drift says what it did about coasting: the drift itself, the orbit, a tick of
    // nothing. The flight with thrust needs not: it follows a drift only after a change of thrust or of the
    // acceleration limit, which ends the coast.
    // Most movers do not orbit: the test before the call.
    if (dt == 0 || (MobileMover::isOrbiting() && tickOrbit(dt, object))) {
        endCoasting();
        return;
    }
    if (wasOrbiting)
        endOrbitAfterTick(object);
    if (generic_object* t = target.get(); t && (!t->isValid() || !t->getParent()))
        dropLostTarget(object);
    if (thrust <= 0 || accelerationLimit <= 0) {
        drift(dt, object);
        return;
    }
    // Thrust: no coast is armed (a coast ends with a change of thrust or of the acceleration limit).
    tickPace = float(thrust / object.getTotalMass());
    const float a = std::min(tickPace, accelerationLimit);
    object.position += object.velocity * dt + object.acceleration * (dt * dt / 2);
    Aim aim;
    if (findAim(object, a, aim))
        steer(dt, object, a, aim);
}

// The tick asks first whether the mover orbits.
bool MobileMover::tickOrbit(float dt, generic_object& object)
{
    // An orbit about a fixed point means nothing in deep space, where there is no system centre to circle.
    const generic_object* parent = object.getParent();
    if (!orbit->getCentre() && parent && parent->getKind() == kindGalaxy)
        return false;
    wasOrbiting = true;
    orbit->tick(dt, object);
    destination = object.getPosition();
    target.release();
    return true;
}

void MobileMover::endOrbitAfterTick(generic_object& object)
{
    if (orbit) {
        orbit->active = false;
        broadcastOrbitStopped(object);
    }
    wasOrbiting = false;
}

void MobileMover::dropLostTarget(generic_object& object)
{
    leaveOrbit();
    offsetMode = false;
    formationLatch = false;
    baseVelocity.set(0, 0, 0);
    target.release();
    destination = object.getPosition();
}

// A drifting object loses one unit of speed per second along a fixed line until it stops: the course its
// publication describes (position, velocity, the deceleration as acceleration). While nothing but the drift moves
// it, its tick need not publish again (it coasts): every field of its motion and shape must be as the last drift
// left it (a push apart, a script, a move to another parent, docking or loading changes one of them), there must
// be no thrust (the published pace and steering stay: a change of thrust ends the coast), and it must not stop
// within the tick.
void MobileMover::drift(float dt, generic_object& object)
{
    if (coastGoesOnFrom(dt, object)) {
        vector3df p, v;
        coastMotion(dt, object, p, v);
        goOnCoasting(dt, object, p, v);
        return;
    }
    driftStep(dt, object);
}

void MobileMover::driftStep(float dt, generic_object& object)
{
    endCoasting();
    const float speed = object.velocity.getLength();
    if (speed == 0) {
        // Standing: published at every tick, as any motion that is not a coast.
        object.acceleration.set(0, 0, 0);
        return;
    }
    object.position += object.velocity * dt + object.acceleration * (dt * dt / 2);
    const float newSpeed = std::max(speed - dt, 0.f);
    const vector3df old = object.velocity;
    object.velocity *= newSpeed / speed;
    if (newSpeed == 0) {
        object.acceleration.set(0, 0, 0);
        if (parked)
            autoPark(object);
        return;
    }
    // The deceleration itself (not the change of this tick over dt, with its rounding): the next tick steps with
    // it, and a reader extrapolates the publication with the same.
    object.acceleration = old * (-1 / speed);
    if (thrust <= 0)
        startCoasting(dt, object, newSpeed);
}

// How long an object may coast on one publication. The reader evaluates the published course once; the object
// steps along it, and each step rounds its position and velocity: the two drift apart by the object's own
// rounding, at most (in units of the float's unit roundoff e, over k ticks of a way d each, from a position of
// size P) e (k + 4) (P + 3 k d) (the position's sum k (P + k d), the steps' 3 k d, the velocity's k^2 d / 2, the
// reader's own 4 (P + k d)). That must stay within an eighth of the object's radius, or within 16 rounding steps of
// its position where that is coarser (a position rounded to steps wider than the radius cannot place the object
// more finely whether published or not); and at most 64 ticks pass between publications. The way per tick allows
// ticks up to twice as long as this one (game speed changes mid-coast), and so does the time the coast may last.
void MobileMover::startCoasting(float dt, const generic_object& object, float speed)
{
    constexpr float roundoff = std::numeric_limits<float>::epsilon() / 2;
    constexpr unsigned longestCoast = 64;
    const vector3df& p = object.position;
    const float size = std::fabs(p.X) + std::fabs(p.Y) + std::fabs(p.Z);
    const float way = 2 * speed * dt;
    const float tolerance = std::max(object.radius / 8, 32 * roundoff * size);
    unsigned ticks = longestCoast;
    while (ticks > 0 && roundoff * float(ticks + 4) * (size + 3 * float(ticks) * way) > tolerance)
        ticks /= 2;
    if (ticks == 0)
        return;
    coast = coastStartsBit;
    coastTicks = static_cast<unsigned char>(ticks);
    coastLeft = std::min(speed, 2 * float(ticks) * dt);
    std::memcpy(static_cast<void*>(&coastMark), motionOf(object), motionBytes);
}

bool MobileMover::findAim(generic_object& object, float a, Aim& aim)
{
    generic_object* leader = target.get();
    if (!offsetMode) {
        aim.object = leader;
        if (leader)
            aim.seen = leader->seenMotion();
        aim.point = leader ? aim.seen.position : destination;
        return true;
    }
    if (!leader) {
        offsetMode = false;
        formationLatch = false;
        destination = object.getPosition();
        return false;
    }
    const generic_object::SeenMotion led = leader->seenMotion();
    const vector3df formationPoint = led.position + destination;
    const vector3df toPoint = formationPoint - object.getPosition();
    const float distance = toPoint.getLength();
    if (formationLatch || distance <= object.radius + formationReach) {
        formationLatch = true;
        keepFormation(object, led, leader->seenRotation(), toPoint, distance, a);
        return false;
    }
    // Far from the formation: fly where the leader flies, so the two meet rather than trail each other. Only a
    // leader ticked by this thread shows where it flies; one that another thread ticks is met at its formation point.
    const auto* leaderMover =
        leader->tickedByThisThread() ? dynamic_cast<const MobileMover*>(leader->getMover()) : nullptr;
    if (leaderMover) {
        if (generic_object* next = leaderMover->target.get()) {
            aim.object = next;
            aim.seen = next->seenMotion();
            aim.point = aim.seen.position;
        } else {
            aim.point = leaderMover->destination + destination;
        }
    } else {
        aim.point = formationPoint;
    }
    return true;
}

void MobileMover::keepFormation(generic_object& object, const generic_object::SeenMotion& leader,
                                const vector3df& leaderRotation, const vector3df& toPoint, float distance,
                                float a) const
{
    object.velocity = leader.velocity;
    if (distance > object.radius)
        object.velocity += unit(toPoint) * std::max(std::min(a, distance), distance / 30);
    object.acceleration = leader.acceleration;
    object.rotation = leaderRotation;
}

void MobileMover::steer(float dt, generic_object& object, float a, const Aim& aim)
{
    vector3df toAim = aim.point - object.getPosition();
    const vector3df aimLine = toAim;
    if (aim.object) {
        const float t = interceptTime(object, aim.seen, a);
        if (t > 0 && t < uselessIntercept) {
            const float lead = std::min(t, longestLead);
            toAim += aim.seen.velocity * lead + aim.seen.acceleration * (lead * lead / 2);
        }
    } else {
        object.velocity -= baseVelocity;
    }
    float gap = toAim.getLength() - object.radius;
    if (aim.object)
        gap -= aim.object->radius * (aim.object->getKind() == kindSystem ? 0.85f : 1.f);
    if (gap > 0)
        approach(dt, object, a, toAim, aimLine, gap);
    else
        brake(dt, object, a * dt);
    if (!aim.object)
        object.velocity += baseVelocity;
}

void MobileMover::approach(float dt, generic_object& object, float a, const vector3df& toAim,
                           const vector3df& aimLine, float gap) const
{
    // The braking curve: the speed from which the acceleration can still stop within the gap.
    const vector3df desired = unit(toAim) * std::sqrt(2 * gap * a);
    const vector3df old = object.velocity;
    const vector3df dv = desired - old;
    const float change = dv.getLength();
    if (change > 0) {
        const float f = std::min(a * dt / change, 1.f);
        object.velocity = desired * f + old * (1 - f);
    }
    const vector3df delta = object.velocity - old;
    orient(object, delta, aimLine);
    object.acceleration = delta / dt;
}

void MobileMover::orient(generic_object& object, const vector3df& change, const vector3df& aimLine) const
{
    if (faceAim || fakeRotationEnabled()) {
        object.rotation = eulerFromDirection(-aimLine);
        return;
    }
    // No change of velocity shows no thrust: keep the facing rather than snap to the angle of a zero vector.
    if (change.X == 0 && change.Y == 0 && change.Z == 0)
        return;
    object.rotation.Y = degrees(std::atan2(-change.X, -change.Z));
    object.rotation.X = degrees(std::atan2(change.Y, std::sqrt(change.X * change.X + change.Z * change.Z)));
}

void MobileMover::brake(float dt, generic_object& object, float maxDeltaV)
{
    const float speed = object.velocity.getLength();
    if (speed == 0) {
        object.acceleration.set(0, 0, 0);
        if (parked)
            autoPark(object);
        return;
    }
    const float newSpeed = std::max(speed - maxDeltaV, 0.f);
    const vector3df old = object.velocity;
    object.velocity *= newSpeed / speed;
    object.acceleration = (object.velocity - old) / dt;
}

vector3df MobileMover::getDisplacement(float t, const generic_object& object) const
{
    return isOrbiting() ? orbit->getDisplacement(t, object) : MoveHandler::getDisplacement(t, object);
}

vector3df MobileMover::getRotation(float t, const generic_object& object)
{
    if (isOrbiting())
        return orbit->getRotation(t, object);
    return shown.turnToward(object.rotation, object.time, object.radius, t);
}

ShownMotion::Turn MobileMover::shownTurn(float& spinRate) const
{
    if (isOrbiting())
        return orbit->shownTurn(spinRate);
    spinRate = 0;
    return ShownMotion::Turn::smooth;
}

MoveHandler::ShownFlight MobileMover::shownFlight() const
{
    if (parked && orbit && orbit->active) { // isOrbiting, without the call
        ShownFlight flight{0, thrust, tickPace, ShownMotion::Turn::asStored, false};
        flight.turn = orbit->shownTurn(flight.spinRate);
        return flight;
    }
    return ShownFlight{0, thrust, tickPace, ShownMotion::Turn::smooth, thrust > 0};
}

vector3df ShownFacing::turnToward(const vector3df& rotation, double now, float radius, float t)
{
    const irr::core::quaternion goal(rotation * irr::core::DEGTORAD);
    const float d = facing.dotProduct(goal);
    if (d < 0.999f && d >= -1) {
        // Big objects turn slowly: a quarter turn per second of game time for radius 1, no slower than radius 60.
        const float turn =
            float(now - time + t) * (std::numbers::pi_v<float> / 2) / std::min(radius, 60.f);
        // The step is a fraction of the way; past 1 it would overshoot the goal.
        const float step = std::clamp(std::min(std::acos(d), turn), 0.f, 1.f);
        irr::core::quaternion turned;
        turned.slerp(facing, goal, step);
        facing = turned;
        const float lengthSQ = facing.dotProduct(facing);
        if (std::fabs(lengthSQ - 1) > 1e-6f)
            facing.normalize();
    }
    time = now;
    vector3df euler;
    facing.toEuler(euler);
    return euler * irr::core::RADTODEG;
}

// --- Destinations, targets, parking

void MobileMover::leaveOrbit()
{
    if (parked && orbit && orbit->active && thrust >= 0.0001f)
        orbit->active = false;
}

void MobileMover::changeTarget(generic_object* object)
{
    if (object == target.get())
        return;
    formationLatch = false;
    baseVelocity.set(0, 0, 0);
    target.set(object);
}

void MobileMover::setDestination(const vector3df& point) { setDestination(point, vector3df()); }

void MobileMover::setDestination(const vector3df& point, const vector3df& velocity)
{
    leaveOrbit();
    formationLatch = false;
    destination = point;
    baseVelocity = velocity;
    target.release();
}

void MobileMover::setTarget(generic_object* object)
{
    leaveOrbit();
    offsetMode = false;
    changeTarget(object);
}

void MobileMover::setTargetOffset(generic_object* object, const vector3df& offset)
{
    leaveOrbit();
    changeTarget(object);
    destination = offset;
    offsetMode = true;
}

OrbitOtherMover& MobileMover::ensureOrbit()
{
    if (!orbit) {
        orbit = std::make_unique<OrbitOtherMover>();
        orbit->active = false;
    }
    return *orbit;
}

void MobileMover::setParked(bool on)
{
    parked = on;
    if (on) {
        target.release();
        ensureOrbit();
    } else if (orbit) {
        orbit->active = false;
    }
}
