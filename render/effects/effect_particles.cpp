// Effect particles: the effector's fire and hit systems on the meshes at the shot's two ends, at the gun and the hit
// point the shot was made with (taken back into each model's space, so the systems ride along with the ships).
#include "render/effects/internal/effect_particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "design/effects/effector_def.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/particles/internal/effect_particles.h"
#include "render/particles/internal/particle_stages.h"

namespace {

gfxMesh* meshOf(graphicsObject* g) { return g && g->isMesh() ? static_cast<gfxMesh*>(g) : nullptr; }

// A projectile's hit, waiting for it to land. The target is held by a counted reference; the name lives in the
// effector's definition, which outlives the session's effects.
struct PendingHit {
    irr::u32 landMs;
    gfxMesh* target;
    const std::wstring* name;
    float scale;
    irr::core::vector3df local;
};

// Main thread (the frame's effect step, under the render lock). A heap with the earliest landing on top: pushing and
// popping reuse the storage, which grows only to the most shots ever in flight at once.
std::vector<PendingHit> pendingHits;

bool landsLater(const PendingHit& a, const PendingHit& b)
{
    // Device times may wrap: compare by the signed difference.
    return int32_t(a.landMs - b.landMs) > 0;
}

void queueHit(const PendingHit& hit)
{
    hit.target->grab();
    pendingHits.push_back(hit);
    std::push_heap(pendingHits.begin(), pendingHits.end(), landsLater);
}

} // namespace

void addFireParticles(const effector_gfx& gfx, graphicsObject* source, const irr::core::vector3df& firePoint)
{
    gfxMesh* from = meshOf(source);
    if (!from || gfx.fireGfx.empty())
        return;
    const irr::core::vector3df gun = localPointOf(*from, firePoint);
    startFireParticles(from, nullptr, gfx.fireGfx, gfx.fireScale, &gun);
}

// A projectile still in flight (`delay` above 0) waits: sparks before the shot lands would read as a miss.
void addHitParticles(const effector_gfx& gfx, graphicsObject* source, graphicsObject* target,
                     const irr::core::vector3df& hitPoint, float delay, irr::u32 nowMs)
{
    gfxMesh* from = meshOf(source);
    gfxMesh* to = meshOf(target);
    if (!from || !to || gfx.hitGfx.empty())
        return;
    const irr::core::vector3df hit = localPointOf(*to, hitPoint);
    if (delay <= 0) {
        startHitParticles(from, to, gfx.hitGfx, gfx.size * gfx.hitScale, &hit);
        return;
    }
    const irr::u32 flightMs = irr::u32(std::lround(double(delay) * 1000.0));
    queueHit({nowMs + flightMs, to, &gfx.hitGfx, hitParticleScale(*from, *to, gfx.size * gfx.hitScale), hit});
}

void startLandedHits(irr::u32 nowMs)
{
    while (!pendingHits.empty() && int32_t(nowMs - pendingHits.front().landMs) >= 0) {
        std::pop_heap(pendingHits.begin(), pendingHits.end(), landsLater);
        const PendingHit hit = pendingHits.back();
        pendingHits.pop_back();
        if (hit.target->isLive())
            startHitParticlesAt(hit.target, *hit.name, hit.scale, hit.local);
        releaseGraphicsObject(hit.target);
    }
}

size_t pendingHitCount() { return pendingHits.size(); }

void clearPendingHits()
{
    for (const PendingHit& hit : pendingHits)
        releaseGraphicsObject(hit.target);
    pendingHits.clear();
}

void addAreaParticles(const effector_gfx& gfx, graphicsObject* source, float range)
{
    if (gfxMesh* from = meshOf(source); from && !gfx.fireGfx.empty())
        startAreaParticles(from, gfx.fireGfx, gfx.fireScale, range);
}
