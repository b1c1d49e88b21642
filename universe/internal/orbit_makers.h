// The movers the object makers give new stars, planets, comets and asteroids.
#pragma once
#include <irrlicht/vector3d.h>

#include <memory>

class MoveHandler;
class OrbitMover;
struct Orbit_Desc;
struct Oddity_Desc;

// A parked free-flight mover whose active orbit sub-mover follows the description, or none for a static orbit.
// `position` receives where the object starts (the offset of a static orbit, else the origin: the mover's first
// tick places it); `extent` how far from the system's centre the orbit reaches.
std::unique_ptr<MoveHandler> makeOrbitMover(const Orbit_Desc& desc, irr::core::vector3df& position, float& extent);

// The orbit of a comet or an asteroid about the system's centre, from the description's "orb_*" floats; each
// missing one takes its default, the random ones drawn in the order of the keys.
std::unique_ptr<OrbitMover> makeOddityOrbit(const Oddity_Desc& desc);
