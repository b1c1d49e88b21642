// The orbits of new stars, planets, comets and asteroids.
#include "universe/internal/orbit_makers.h"

#include <algorithm>

#include "foundation/random.h"
#include "universe/map_descriptions.h"
#include "universe/mobile_mover.h"
#include "universe/object_registry.h"
#include "universe/orbit_mover.h"

namespace {

// Adds lengths without tracing the ellipse. The larger of e and 1 / e matches setOrbit, which
// inverts values below 1: radius 100 with e 0.5 gives 200, and an offset of length 10 makes 210.
// The centre counts where it stands now, so it must be set before this call.
float reachOf(const Orbit_Desc& desc, const OrbitOtherMover& orbit)
{
    const float e = desc.Eccentricity;
    float extent = desc.Radius * std::max(e, 1.f / e) + desc.Offset.getLength();
    if (const generic_object* centre = orbit.getCentre())
        extent += centre->position.getLength();
    return extent;
}

void aimAtCentre(OrbitOtherMover& orbit, unsigned centreUID)
{
    if (centreUID == 0)
        return;
    generic_object* centre = getObjectByID(centreUID);
    orbit.setCentre(centre); // takes its own reference
    // Gives back the reference taken by the lookup; the orbit holds its own by now.
    if (centre)
        releaseObject(centre);
}

} // namespace

// A static body gets its offset as position and a null mover. An orbiting one gets position zero,
// since its offset goes into the orbit instead.
std::unique_ptr<MoveHandler> makeOrbitMover(const Orbit_Desc& desc, irr::core::vector3df& position, float& extent)
{
    if (desc.IsStatic) {
        position = desc.Offset;
        extent = desc.Offset.getLength();
        return nullptr;
    }
    auto mover = std::make_unique<MobileMover>();
    mover->setParked(true);
    OrbitOtherMover& orbit = *mover->getOrbit();
    orbit.active = true;
    // Any negative value asks for a random start; 0 is a real position and is kept.
    const float yearPosition = desc.PosInYear < 0 ? randomf(1.f) : desc.PosInYear;
    orbit.setOrbit(desc.Radius, desc.Mass, desc.MassRadius, yearPosition, desc.Yaw, desc.Pitch, desc.Eccentricity,
                   desc.DaysPerYear);
    orbit.offset = desc.Offset;
    aimAtCentre(orbit, desc.centreUID);
    position.set(0, 0, 0);
    extent = reachOf(desc, orbit);
    return mover;
}

std::unique_ptr<OrbitMover> makeOddityOrbit(const Oddity_Desc& desc)
{
    // Each random default is drawn only when its key is missing, in the order of the keys.
    const auto value = [&desc](const wchar_t* key, auto fallback) {
        return desc.hasFloat(key) ? desc.getFloat(key, 0.f) : fallback();
    };
    const float radius = value(L"orb_radius", [] { return 75.f + randomf(40.f); });
    const float mass = value(L"orb_mass", [] { return 1.f; });
    const float massRadius = value(L"orb_mass_radius", [] { return 35.f; });
    const float yearPosition = value(L"orb_year_pos", [] { return randomf(1.f); });
    const float yaw = value(L"orb_disc_yaw", [] { return randomf(1.f) * 6.282f; });
    const float pitch = value(L"orb_disc_pitch", [] { return randomf(3.14f) - 1.57f; });
    const float eccentricity = value(L"orb_eccentricity", [] { return 2.f + randomf(1.7f); });
    // With zero turns per orbit, finishTick writes a yaw of 0 each tick, whatever rotation the
    // body was given.
    const float daysPerYear = value(L"orb_days_per_year", [] { return 0.f; });
    auto mover = std::make_unique<OrbitMover>();
    // This mover starts inactive, and its tick does nothing until the flag is set.
    mover->active = true;
    mover->setOrbit(radius, mass, massRadius, yearPosition, yaw, pitch, eccentricity, daysPerYear);
    return mover;
}
