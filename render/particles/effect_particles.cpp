// Effector particles: a hit offset or a random shell, each inside the node stage of the mesh it follows.
#include "render/particles/internal/effect_particles.h"

#include <irrlicht/ISceneNode.h>

#include "render/objects/internal/gfx_mesh.h"
#include "render/particles/internal/object_explosions.h"
#include "render/particles/internal/particle_stages.h"

using namespace irr;

namespace {

// Takes over the caller's reference to `stage`, so a stage made with `new` can be passed straight
// in and must not be used afterwards.
void startAt(gfxMesh* mesh, HitOffset* stage, const std::wstring& name)
{
    startOnMesh(mesh, name, 0.f, stage, 0.f);
    // Gives up the creator's reference; a system that started holds its own.
    stage->drop();
}

} // namespace

// The effect sits on `source`. `target` matters only without a `localPoint`, when the impact
// region gives the place.
void startFireParticles(gfxMesh* source, gfxMesh* target, const std::wstring& name, float scale,
                        const core::vector3df* localPoint)
{
    if (!source || name.empty())
        return;
    startAt(source,
            localPoint ? new HitOffset(*localPoint, source, scale)
                       : HitOffset::fromImpactRegion(source, target, scale, false),
            name);
}

void startHitParticles(gfxMesh* source, gfxMesh* target, const std::wstring& name, float size,
                       const core::vector3df* localPoint)
{
    // Both meshes are needed even with a `localPoint`, because the scale comes from both radii.
    if (!source || !target || name.empty())
        return;
    const float scale = hitParticleScale(*source, *target, size);
    startAt(target,
            localPoint ? new HitOffset(*localPoint, target, scale)
                       : HitOffset::fromImpactRegion(source, target, scale, true),
            name);
}

// Sizes the effect by the ratio of the radii: size 1 with source radius 2 and target radius 8
// gives 0.25. A target without a radius keeps `size`, which avoids dividing by zero.
float hitParticleScale(const gfxMesh& source, const gfxMesh& target, float size)
{
    return target.radius > 0 ? size * source.radius / target.radius : size;
}

// Uses `scale` as given, without the radius ratio that startHitParticles applies.
void startHitParticlesAt(gfxMesh* target, const std::wstring& name, float scale, const core::vector3df& localPoint)
{
    if (target && !name.empty())
        startAt(target, new HitOffset(localPoint, target, scale), name);
}

void startAreaParticles(gfxMesh* source, const std::wstring& name, float scale, float range)
{
    if (!source || name.empty())
        return;
    if (range <= 0)
        range = 5.f * source->radius;
    // The shell lies in the node's frame, which the node's scale enlarges: given in world units, it is shrunk by it.
    const float nodeScale = source->getNode()->getScale().X;
    const float shrink = nodeScale > 0 ? 1.f / nodeScale : 1.f;
    // With radius 2, node scale 4 and no range given, the range is 10, `shrink` 0.25 and the
    // distances passed 0.55 and 2.5.
    auto* stage = new RandomSphereStage(source->getNode()->getAbsolutePosition(), 1.1f * source->radius * shrink,
                                        range * shrink);
    startOnMesh(source, name, 0.f, stage, scale);
    stage->drop();
}
