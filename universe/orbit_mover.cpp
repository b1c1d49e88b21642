// The orbit movers: placing an object on its ellipse each tick, predicting it for drawing, taking over a lost
// centre's orbit.
#include "universe/orbit_mover.h"

#include <cmath>
#include <numbers>

#include "foundation/random.h"

using irr::core::vector3df;

namespace {

constexpr float twoPi = 2 * std::numbers::pi_v<float>;

// Prediction follows centre objects through their own movers; a ring of orbits (only a damaged save can make
// one) must not recurse forever, so past this depth a centre counts where it stands.
constexpr int maxPredictionDepth = 8;
// Counted per thread, so predictions running on different threads do not use up each other's
// depth.
thread_local int predictionDepth = 0;

// Ties one level of depth to a scope, so every way out of it, an exception included, restores the
// count. A copy would decrement twice for one increment, hence no copying.
struct PredictionScope {
    PredictionScope() { ++predictionDepth; }
    ~PredictionScope() { --predictionDepth; }
    PredictionScope(const PredictionScope&) = delete;
    PredictionScope& operator=(const PredictionScope&) = delete;
};

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

} // namespace

// orbitOffset tests the angle for zero but rotates by the stored sine and cosine, so all three
// have to change together.
void OrbitMoverBase::setDiscYaw(float yaw)
{
    discYaw = yaw;
    sinYaw = std::sin(yaw);
    cosYaw = std::cos(yaw);
}

void OrbitMoverBase::setOrbit(float orbitRadius, float mass, float massRadius, float startPosition, float yaw,
                              float pitch, float eccentricity, float turns)
{
    float e = eccentricity;
    if (e < 1)
        e = 1 / e;
    radius = orbitRadius;
    // The mean of the short and long axes, in units of massRadius. The year grows with its 3/2
    // power: radius 70, e 1, massRadius 35 and mass 1 give g = 2 and a year of about 11.3 seconds.
    const float g = std::fabs(orbitRadius * (e * 0.5f + 0.5f)) / massRadius;
    yearLength = 4 * g * std::sqrt(g) / mass;
    yearPosition = startPosition;
    setDiscYaw(yaw);
    depthAxis = orbitRadius;
    widthAxis = std::cos(pitch) * orbitRadius * e;
    heightAxis = std::sin(pitch) * orbitRadius * e;
    daysPerYear = turns;
}

float OrbitMoverBase::yearFraction(float t) const { return finiteOr(t / yearLength, 0); }

vector3df OrbitMoverBase::orbitOffset(float t) const
{
    // Year position 0 lies on the width axis; 0.25 gives a sine of 1 and so the full height and
    // depth.
    const float theta = twoPi * (yearPosition + yearFraction(t));
    const float c = std::cos(theta), s = std::sin(theta);
    const vector3df local(c * widthAxis, s * heightAxis, s * depthAxis);
    if (discYaw == 0)
        return local;
    return {cosYaw * local.X - sinYaw * local.Z, local.Y, sinYaw * local.X + cosYaw * local.Z};
}

void OrbitMoverBase::setOrbitFromPoint(const vector3df& v)
{
    setDiscYaw(std::atan2(v.Z, v.X));
    yearPosition = 0;
    // In the flat case v = (3, 0, 4) gives a circle of radius 5, and the yaw turns its starting
    // point (5, 0, 0) back onto v. yearLength is not touched, so the old period carries over.
    if (v.Y == 0) {
        radius = depthAxis = widthAxis = v.getLength();
    } else {
        widthAxis = v.X;
        depthAxis = v.Z;
        heightAxis = v.Y;
    }
}

OrbitBlock OrbitMoverBase::getBlock() const
{
    return {discYaw, heightAxis, depthAxis, widthAxis, yearLength, radius, daysPerYear, yearPosition, sinYaw, cosYaw};
}

// Copies the sine and cosine as received instead of deriving them from the yaw, so a block must
// carry a matching set.
void OrbitMoverBase::setBlock(const OrbitBlock& b)
{
    discYaw = b.discYaw;
    heightAxis = b.heightAxis;
    depthAxis = b.depthAxis;
    widthAxis = b.widthAxis;
    yearLength = b.yearLength;
    radius = b.radius;
    daysPerYear = b.daysPerYear;
    yearPosition = b.yearPosition;
    sinYaw = b.sinYaw;
    cosYaw = b.cosYaw;
}

bool OrbitMoverBase::advanceYear(float dt)
{
    if (!active)
        return false;
    yearPosition += yearFraction(dt);
    // One step past the end wraps once; a step of several years (a long pause) keeps only the fraction, which is
    // the same place on the ellipse. A negative position (taken over from a lost centre) grows on untouched.
    if (yearPosition > 1)
        yearPosition -= std::floor(yearPosition);
    return true;
}

void OrbitMoverBase::finishTick(float dt, generic_object& object, const vector3df& now, const vector3df& before) const
{
    if (dt != 0) {
        const vector3df velocity = (now - before) / dt;
        // Needs the velocity of the previous tick, so it must run before that is overwritten.
        object.acceleration = (velocity - object.velocity) / dt;
        object.velocity = velocity;
    }
    // Computed afresh in degrees, replacing any yaw set elsewhere: a quarter year at 2 turns per
    // orbit gives 180.
    object.rotation.Y = yearPosition * 360 * daysPerYear;
}

ShownMotion::Turn OrbitMoverBase::shownTurn(float& spinRate) const
{
    // Degrees per second: a 100 second year with 2 turns gives 0.01 * 2 * 360 = 7.2.
    spinRate = active ? yearFraction(1) * daysPerYear * 360 : 0;
    return active ? ShownMotion::Turn::spin : ShownMotion::Turn::asStored;
}

vector3df OrbitMoverBase::rotationAhead(float t, const generic_object& object) const
{
    return {object.rotation.X, object.rotation.Y + yearFraction(t) * daysPerYear * 360, object.rotation.Z};
}

// --- OrbitMover

void OrbitMover::tick(float dt, generic_object& object)
{
    if (!advanceYear(dt))
        return;
    object.position = centre + orbitOffset(0);
    // The earlier point is worked out from the ellipse, not taken from the old stored position, so
    // a jump onto the orbit does not show up as velocity.
    finishTick(dt, object, object.position, dt != 0 ? centre + orbitOffset(-dt) : object.position);
}

vector3df OrbitMover::getFuturePosition(float t, const generic_object& object) const
{
    return active ? centre + orbitOffset(t) : object.position;
}

vector3df OrbitMover::getDisplacement(float t, const generic_object& object) const
{
    return active ? orbitOffset(t) - orbitOffset(0) : vector3df();
}

vector3df OrbitMover::getRotation(float t, const generic_object& object)
{
    return active ? rotationAhead(t, object) : object.rotation;
}

// --- OrbitOtherMover

void OrbitOtherMover::tick(float dt, generic_object& object)
{
    if (!advanceYear(dt))
        return;
    if (const generic_object* centre = centreObject.get(); centre && !centre->isValid())
        loseCentre(*centre);
    // Fetched again because loseCentre releases the centre.
    const generic_object* centre = centreObject.get();
    if (centre && centre->getParent() != object.getParent()) {
        // Different frames: steer by absolute positions and move the stored one by the difference.
        const vector3df centreAt = centre->seenPosition();
        const vector3df now = centreAt + orbitOffset(0) + offset;
        // The shift is the same in both frames: stored 5 at absolute 105 with a target of 108
        // becomes stored 8.
        object.position += now - object.getPosition();
        finishTick(dt, object, now, dt != 0 ? centreAt + orbitOffset(-dt) + offset : now);
        return;
    }
    object.position = placementAt(0, object, false);
    finishTick(dt, object, object.position, dt != 0 ? placementAt(-dt, object, false) : object.position);
}

void OrbitOtherMover::loseCentre(const generic_object& centre)
{
    const auto* orbit = dynamic_cast<const OrbitMoverBase*>(centre.getMover());
    if (orbit) {
        // Inherit the centre's orbit, spread a little along it so that a planet's moons do not land on one spot.
        daysPerYear *= finiteOr(orbit->yearLength / yearLength, 1);
        const float spread = (randomf(2.f) - 1) * radius / (orbit->radius * orbit->radius * std::numbers::pi_v<float>);
        yearPosition = finiteOr(spread, 0) + orbit->yearPosition;
        heightAxis = orbit->heightAxis;
        widthAxis = orbit->widthAxis;
        depthAxis = orbit->depthAxis;
        discYaw = orbit->discYaw;
        sinYaw = orbit->sinYaw;
        cosYaw = orbit->cosYaw;
        yearLength = orbit->yearLength;
        radius = orbit->radius;
    } else {
        // The argument is evaluated on the old ellipse before the call replaces it.
        setOrbitFromPoint(centre.seenRelativePosition() + orbitOffset(0));
    }
    // Must stay last: the parameter refers to the object held here, and this reference may be what
    // keeps it alive.
    centreObject.release();
}

// Without prediction, without a mover, or at the depth limit, the centre's present position is the
// answer. Otherwise its mover is asked, which may lead back here for that centre's own centre; the
// scope counts each such level.
vector3df OrbitOtherMover::centreStoredAt(float t, const generic_object& centre, bool predict) const
{
    const MoveHandler* mover = centre.getMover();
    if (!predict || !mover || predictionDepth >= maxPredictionDepth)
        return centre.seenRelativePosition();
    PredictionScope scope;
    return mover->getFuturePosition(t, centre);
}

vector3df OrbitOtherMover::placementAt(float t, const generic_object& object, bool predict) const
{
    const generic_object* centre = centreObject.get();
    if (!centre)
        return offset + orbitOffset(t);
    if (centre->getParent() == object.getParent())
        return centreStoredAt(t, *centre, predict) + orbitOffset(t) + offset;
    // The predicted travel within the centre's own frame is added to its absolute position; that
    // frame itself is taken as standing still.
    const vector3df centreAbsolute =
        centre->seenPosition() + (centreStoredAt(t, *centre, predict) - centre->seenRelativePosition());
    return object.position + (centreAbsolute + orbitOffset(t) + offset - object.getPosition());
}

vector3df OrbitOtherMover::getFuturePosition(float t, const generic_object& object) const
{
    return active ? placementAt(t, object, true) : object.position;
}

vector3df OrbitOtherMover::getDisplacement(float t, const generic_object& object) const
{
    // The baseline is the unpredicted placement, so the result includes the centre's own predicted
    // travel as well as the movement along the ellipse.
    return active ? placementAt(t, object, true) - placementAt(0, object, false) : vector3df();
}

vector3df OrbitOtherMover::getRotation(float t, const generic_object& object)
{
    return active ? rotationAhead(t, object) : object.rotation;
}
