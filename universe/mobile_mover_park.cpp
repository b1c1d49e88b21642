// Parking: choosing what a parked object orbits, starting and stopping that orbit, and refusing orbit rings.
#include <cmath>
#include <numbers>

#include "universe/mobile_mover.h"
#include "universe/mover_messages.h"

using irr::core::vector3df;

namespace {

constexpr int longestOrbitChain = 5;        // links of orbit centres from which a candidate is refused
constexpr float parkingReach = 30;          // beyond both radii: close enough to orbit a body
constexpr float heavyBodyFactor = 1000;     // a body this many times heavier counts as a planet
// Turns a star's radius into the mass of its orbits: a star of radius 11000 pulls like mass 1.
constexpr float starMassPerRadius = 9.09090886125341e-05f;

const MobileMover* mobileMoverOf(const generic_object* object)
{
    return dynamic_cast<const MobileMover*>(object->getMover());
}

bool isParkingCandidate(const generic_object& child, double ownMass)
{
    return child.getKind() == kindPlanet || child.getTotalMass() > heavyBodyFactor * ownMass;
}

} // namespace

bool canOrbitAround(const generic_object* candidate, const generic_object* object)
{
    const generic_object* at = candidate;
    for (int links = 0; at; ++links) {
        if (at == object || links >= longestOrbitChain)
            return false;
        const MobileMover* mover = mobileMoverOf(at);
        at = mover ? mover->getOrbitTarget() : nullptr;
    }
    return true;
}

void MobileMover::autoPark(generic_object& object)
{
    if (!parked)
        return;
    ensureOrbit();
    generic_object* parent = object.getParent();
    if (!object.getFlag(objForceReparent) && parent && parent->getKind() == kindSystem) {
        const double mass = object.getTotalMass();
        generic_object* star = nullptr;
        for (generic_object* child : parent->getChildren()) {
            if (child == &object)
                continue;
            if (child->getKind() == kindStar)
                star = child;
            if (!isParkingCandidate(*child, mass))
                continue;
            const float reach = child->radius + object.radius + parkingReach;
            if (reach * reach >= child->position.getDistanceFromSQ(object.position) &&
                canOrbitAround(child, &object)) {
                orbitAround(child, object);
                return;
            }
        }
        if (star && !orbit->active)
            orbitAround(star, object);
        return;
    }
    if (orbit->active) {
        orbit->active = false;
        broadcastOrbitStopped(object);
    }
}

void MobileMover::orbitAround(generic_object* centre, generic_object& object)
{
    if (!centre || centre == &object) {
        if (orbit && orbit->active) {
            orbit->active = false;
            broadcastOrbitStopped(object);
        }
        return;
    }
    OrbitOtherMover& o = ensureOrbit();
    o.active = true;
    parked = true;
    vector3df d = object.position - centre->position;
    if (centre->getKind() == kindStar) {
        // A star on an orbit of its own moves: its planets circle the system's centre instead of the star.
        if (centre->getMover()) {
            d = object.position;
            o.setCentre(nullptr);
        } else {
            o.setCentre(centre);
        }
        o.setOrbit(std::sqrt(d.X * d.X + d.Z * d.Z), centre->radius * starMassPerRadius, centre->radius, 0, 0, 0, 1,
                   0);
    } else {
        o.setCentre(centre);
        o.setOrbit(std::sqrt(d.X * d.X + d.Z * d.Z), 2, 4, 0, 0, 0, 1, 0);
    }
    // A quarter of the year lies on the disc's local z axis: turn the disc so that it passes where the object is.
    float yaw = std::atan2(d.Z, d.X) - std::numbers::pi_v<float> / 2;
    if (yaw < 0)
        yaw += 2 * std::numbers::pi_v<float>;
    o.setDiscYaw(yaw);
    o.heightAxis = std::fabs(d.Y) > 0.0001f ? d.Y : 0;
    o.yearPosition = 0.25f;
    broadcastOrbitStarted(object, o);
}
