// The particle systems that effect graphics start at a shot's two ends. The particle library connects here: each
// call names the effector's graphics and the graphics objects with the points (world space) where the shot leaves
// and lands. Main thread, under the render lock, from an effect call's create step.
#pragma once
#include <irrlicht/vector3d.h>

struct effector_gfx;
class graphicsObject;

// `fireGfx` at the source's gun (only mesh graphics get particles; an empty name shows none).
void addFireParticles(const effector_gfx& gfx, graphicsObject* source, const irr::core::vector3df& firePoint);
// `hitGfx` at the target's hit point, starting after `delay` seconds (projectiles in flight).
void addHitParticles(const effector_gfx& gfx, graphicsObject* source, graphicsObject* target,
                     const irr::core::vector3df& hitPoint, float delay);
// `fireGfx` on a sphere of radius `range` around the source (area blasts).
void addAreaParticles(const effector_gfx& gfx, graphicsObject* source, float range);
