// New comets and asteroids.
#include "universe/graphics_link.h"
#include "universe/internal/maker_steps.h"
#include "universe/internal/orbit_makers.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/oddity.h"
#include "universe/orbit_mover.h"
#include "universe/solar_system.h"

// Turns a map description into a comet or asteroid. A missing system or an unknown id returns null
// before anything is allocated. The announcement comes last, once parent, name, mass, graphics and
// placement are set.
objOddity* makeOddity(solarSystem* system, const Oddity_Desc& desc)
{
    if (!system)
        return nullptr;
    const bool comet = desc.id() == L"comet";
    if (!comet && desc.id() != L"asteroid")
        return nullptr;
    const bool fixed = desc.getFloat(L"static", 0.f) >= 0.5f;
    std::unique_ptr<MoveHandler> mover;
    if (!fixed)
        mover = makeOddityOrbit(desc);
    auto* oddity = new objOddity(std::move(mover), comet ? ODT_Comet : ODT_Asteroid);
    oddity->radius = desc.getFloat(L"radius", 1.f);
    oddity->setParent(system);
    oddity->name = comet ? L"Comet" : L"Asteroid";
    oddity->setBaseMass(desc.getFloat(L"mass", 1.f));
    graphicsLink->createOddityGraphics(oddity, comet);
    // For an orbiting body this lasts only until its first tick, which computes the position from
    // the orbit.
    oddity->position = desc.getVector(L"position", {});
    oddity->rotation = desc.getVector(L"rotation", {});
    announceCreation(oddity);
    return oddity;
}
