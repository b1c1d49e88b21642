// Effect particles: the effector's fire and hit systems on the meshes at the shot's two ends, at the gun and the hit
// point the shot was made with (taken back into each model's space, so the systems ride along with the ships).
#include "render/effects/effect_particles.h"

#include "design/effects/effector_def.h"
#include "render/objects/gfx_mesh.h"
#include "render/particles/effect_particles.h"
#include "render/particles/particle_stages.h"

namespace {

gfxMesh* meshOf(graphicsObject* g) { return g && g->isMesh() ? static_cast<gfxMesh*>(g) : nullptr; }

} // namespace

void addFireParticles(const effector_gfx& gfx, graphicsObject* source, const irr::core::vector3df& firePoint)
{
    gfxMesh* from = meshOf(source);
    if (!from || gfx.fireGfx.empty())
        return;
    const irr::core::vector3df gun = localPointOf(*from, firePoint);
    startFireParticles(from, nullptr, gfx.fireGfx, gfx.fireScale, &gun);
}

// A projectile still in flight (`delay` above 0) shows no hit yet: the particle library starts systems at once, and
// sparks before the shot lands would read as a miss.
void addHitParticles(const effector_gfx& gfx, graphicsObject* source, graphicsObject* target,
                     const irr::core::vector3df& hitPoint, float delay)
{
    gfxMesh* from = meshOf(source);
    gfxMesh* to = meshOf(target);
    if (!from || !to || gfx.hitGfx.empty() || delay > 0)
        return;
    const irr::core::vector3df hit = localPointOf(*to, hitPoint);
    startHitParticles(from, to, gfx.hitGfx, gfx.size * gfx.hitScale, &hit);
}

void addAreaParticles(const effector_gfx& gfx, graphicsObject* source, float range)
{
    if (gfxMesh* from = meshOf(source); from && !gfx.fireGfx.empty())
        startAreaParticles(from, gfx.fireGfx, gfx.fireScale, range);
}
