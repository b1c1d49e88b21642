// The particle systems that effect graphics start at a shot's two ends. The particle library connects here: each
// call names the effector's graphics and the graphics objects with the points (world space) where the shot leaves
// and lands. Main thread, under the render lock, from an effect call's create step.
#pragma once
#include <irrlicht/irrTypes.h>
#include <irrlicht/vector3d.h>

#include <cstddef>

struct effector_gfx;
class graphicsObject;

// `fireGfx` at the source's gun (only mesh graphics get particles; an empty name shows none).
void addFireParticles(const effector_gfx& gfx, graphicsObject* source, const irr::core::vector3df& firePoint);
// `hitGfx` at the target's hit point, `delay` seconds of device time after `nowMs` (a projectile in flight lands
// then): at once without a delay, else by `startLandedHits` of the first frame at or after the landing. The point is
// taken into the target's model space now, so the sparks show where the shot was aimed on the moving ship.
void addHitParticles(const effector_gfx& gfx, graphicsObject* source, graphicsObject* target,
                     const irr::core::vector3df& hitPoint, float delay, irr::u32 nowMs = 0);
// Starts the hit particles of every shot that has landed by `nowMs`, earliest first, on the targets still live;
// each frame. The waiting hits are kept by landing time in storage reused from shot to shot.
void startLandedHits(irr::u32 nowMs);
// Hits still in flight.
size_t pendingHitCount();
// Forgets the hits still in flight and lets go of their targets (teardown).
void clearPendingHits();
// `fireGfx` on a sphere of radius `range` around the source (area blasts).
void addAreaParticles(const effector_gfx& gfx, graphicsObject* source, float range);
