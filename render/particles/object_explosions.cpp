// Subsystem explosions on planets and ships, and the common start of a particle system on a mesh.
#include "render/particles/internal/object_explosions.h"

#include <irrlicht/irrlicht.h>

#include <cmath>

#include "app/app_state.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/particles/particle_session.h"
#include "render/particles/internal/particle_stages.h"
#include "render/render_state.h"

using namespace irr;

namespace {

constexpr float nearLimit = 1.f; // beyond this relative distance a subsystem's loss shows nothing
constexpr float twoPi = 6.2831855f, pi = 3.1415927f;

core::vector3df around(float a, float b, float length)
{
    return core::vector3df(std::cos(a) * std::cos(b), std::sin(b), std::sin(a) * std::cos(b)) * length;
}

// Under the render lock. `worldPoint` is where the explosion aims from; the mesh picks its impact point toward it.
void explodeSubsystem(gfxMesh* mesh, const subSystem* instance, const core::vector3df* worldPoint)
{
    const SubSystemDef& def = *instance->type;
    const core::vector3df offset =
        worldPoint ? renderState.meshAimingPoints.localImpactPoint(*mesh, *worldPoint) : core::vector3df();
    HitOffset* stage = new HitOffset(offset, mesh, 1.f);
    startOnMesh(mesh, toWide(def.explosion), def.explosionDuration, stage, 0);
    stage->drop();
}

// A subsystem with a definition on a drawn mesh: the loss may show.
bool shownLoss(const gfxMesh* mesh, const subSystem* instance) { return mesh && instance && instance->type; }

// Under the render lock: the frame's update of the mesh measures the distance under it, while the ship's own
// processing thread asks.
bool nearMesh(const gfxMesh* mesh) { return mesh->relativeDistance < nearLimit; }

} // namespace

void startParticles(gfxMesh* mesh, const std::wstring& name, float duration, ps::IParticleStage* stage,
                    float sizeFactor)
{
    if (!renderState.particleGenerator || name.empty() || !mesh->isLive())
        return;
    mesh->addParticleSystem(
        renderState.particleGenerator->create(name.c_str(), duration, stage, nextParticleParent(), sizeFactor));
}

void startOnMesh(gfxMesh* mesh, const std::wstring& name, float duration, ps::IParticleStage* stage,
                 float sizeFactor)
{
    auto* follow = new GraphicsNodeStage(mesh);
    stage->setInnerStage(follow);
    follow->drop();
    startParticles(mesh, name, duration, stage, sizeFactor);
}

void attachPlanetParticles(gfxMesh* mesh, const subSystem* instance)
{
    if (!shownLoss(mesh, instance))
        return;
    MutexLock hold(appState.renderLock);
    if (!nearMesh(mesh))
        return;
    if (instance->type->explosionCentered) {
        explodeSubsystem(mesh, instance, nullptr);
        return;
    }
    const float a = float(rand15()) * twoPi / 32767.f;
    const float b = float(rand15()) * pi / 32767.f - pi / 2;
    const core::vector3df at = mesh->getNode()->getAbsolutePosition() + around(a, b, 2.f * mesh->radius);
    explodeSubsystem(mesh, instance, &at);
}

void attachShipParticles(gfxMesh* mesh, const subSystem* instance, float yaw, float pitch)
{
    if (!shownLoss(mesh, instance))
        return;
    MutexLock hold(appState.renderLock);
    if (!nearMesh(mesh))
        return;
    if (instance->type->explosionCentered) {
        explodeSubsystem(mesh, instance, nullptr);
        return;
    }
    core::vector3df at = around(yaw, pitch, 2.f * mesh->radius);
    mesh->getNode()->getAbsoluteTransformation().transformVect(at);
    explodeSubsystem(mesh, instance, &at);
}
