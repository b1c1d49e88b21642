// The fire and hit particles of effectors: the systems an effector's graphics name, started on the meshes of its
// source and target. Main thread, under the render lock (the effect graphics create them there).
#pragma once
#include <irrlicht/vector3d.h>

#include <string>

class gfxMesh;

// Fire particles at the source: at `localPoint` of its model space, or at a firing point it picks toward the
// target when none is given. `scale` is the effector's fire scale.
void startFireParticles(gfxMesh* source, gfxMesh* target, const std::wstring& name, float scale,
                        const irr::core::vector3df* localPoint);
// Hit particles at the target: at `localPoint`, or a point of its impact regions toward the source; scaled by
// `size` x the source's radius / the target's radius (`size` is the effector's size times its hit scale).
void startHitParticles(gfxMesh* source, gfxMesh* target, const std::wstring& name, float size,
                       const irr::core::vector3df* localPoint);
// The scale `startHitParticles` gives a hit of `size` from `source` on `target`.
float hitParticleScale(const gfxMesh& source, const gfxMesh& target, float size);
// Hit particles at `localPoint` of the target's model space, at the given scale.
void startHitParticlesAt(gfxMesh* target, const std::wstring& name, float scale, const irr::core::vector3df& localPoint);
// Fire particles of an area effect: all around the source, between 1.1 x its radius and `range` (5 x its radius
// when `range` is 0 or less).
void startAreaParticles(gfxMesh* source, const std::wstring& name, float scale, float range);
