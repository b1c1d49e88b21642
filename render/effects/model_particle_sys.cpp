// Model particle systems: what the sources do on the mesh nodes they animate.
#include "render/effects/internal/model_particle_sys.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "app/config_settings.h"
#include "render/render_state.h"
#include "render/nodes/internal/beam_node.h"
#include "render/objects/graphics_object.h"
#include "render/resources/resource_registry.h"

using namespace irr;

// Runs a model's sources on the mesh nodes that show it. `attachModelAnimators` lets each source
// build its nodes under the mesh node, then adds the model's one shared system as an animator.
// From then on `animateNode` turns the device time into a step and passes it to the sources while
// the camera is near. Streamers answer with particles that go to the effect list and no longer
// depend on the host; beams need no step, and engines bring an animator of their own.
gfxParticleStreamer::gfxParticleStreamer() { look.material = errorMaterial(); }

void gfxParticleStreamer::emitOne(scene::ISceneNode* host, const core::matrix4& transform) const
{
    core::vector3df at = position, towards = velocity;
    transform.transformVect(at);
    transform.rotateVect(towards); // rotation and scale, no translation
    // Only the host's own X scale counts for the sizes, so an unevenly scaled host still gets
    // square particles.
    const float k = host->getScale().X;
    ParticleLook scaled = look;
    scaled.sizeAtBirth *= k;
    scaled.sizeAtDeath *= k;
    addGfxEffect(new gfx_particle(host->getSceneManager(), scaled, at, towards));
}

void gfxParticleStreamer::emit(scene::ISceneNode* host, float step, const core::matrix4& transform)
{
    // Without a period a particle comes on each call, even when the step is 0.
    if (!(period > 0)) {
        emitOne(host, transform);
        return;
    }
    accumulated += step;
    // The remainder carries over to the next step: a period of 0.25 and a step of 0.6 give two
    // particles and leave 0.1.
    while (accumulated > period) {
        accumulated -= period;
        emitOne(host, transform);
    }
}

gfxStaticBeam::gfxStaticBeam() : firstMaterial(errorMaterial()) {}

scene::CBeamNode* gfxStaticBeam::makeBeam(scene::ISceneNode* host, bool core) const
{
    scene::CBeamNode* beam = scene::addBeamNode(host->getSceneManager(), host, start, end, -1, width);
    beam->setColor(colour);
    if (firstMaterial)
        beam->getMaterial(0) = *firstMaterial;
    beam->setSecondLayer(core && secondMaterial);
    if (core && secondMaterial)
        beam->getMaterial(1) = *secondMaterial;
    return beam;
}

void gfxStaticBeam::attach(scene::ISceneNode* host) { makeBeam(host, true); }

void gfxEngine::attach(scene::ISceneNode* host)
{
    if (!configSettings.bShipEngines)
        return;
    scene::CBeamNode* beam = makeBeam(host, configSettings.bHighQShipEngines);
    // Hidden until an animation step finds the host away from the position handed to the animator
    // below.
    beam->setVisible(false);
    auto* animator = new EngineAnimator(beam, host->getPosition());
    host->addAnimator(animator);
    // `addAnimator` took its own reference, so the host alone now keeps the animator alive.
    animator->drop();
}

EngineAnimator::EngineAnimator(scene::ISceneNode* engineBeam, const core::vector3df& hostPosition)
    : lastPosition(hostPosition), beam(engineBeam)
{
}

void EngineAnimator::animateNode(scene::ISceneNode* host, u32 timeMs)
{
    // A second call at the same time would find the host unmoved and hide a beam that was just
    // shown.
    if (timeMs == lastTime)
        return;
    lastTime = timeMs;
    const core::vector3df p = host->getPosition();
    const bool still = std::abs(p.X - lastPosition.X) <= 0.000001f && std::abs(p.Y - lastPosition.Y) <= 0.000001f &&
                       std::abs(p.Z - lastPosition.Z) <= 0.000001f;
    beam->setVisible(!still);
    // Kept as it was while the host counts as still, so that a very slow drift adds up until it
    // passes the tolerance.
    if (!still)
        lastPosition = p;
}

model_particle_sys::model_particle_sys() : lastTime(renderState.device.timer ? renderState.device.timer->getTime() : 0)
{
}

void model_particle_sys::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    const u32 previous = lastTime;
    // Stored before the early returns, so a node that comes back into range does not emit for the
    // time it was away.
    lastTime = timeMs;
    if (sources.empty())
        return;
    if (node->getAbsolutePosition().getDistanceFromSQ(effectCameraPosition()) >= 1000000.f)
        return;
    // The unsigned difference survives a wrap of the timer, and the cap keeps a long stall from
    // releasing more than one second's particles at once.
    const float step = std::min(float(timeMs - previous) * 0.001f, 1.f);
    const core::matrix4& transform = node->getAbsoluteTransformation();
    for (const std::unique_ptr<gfxSource>& source : sources)
        source->emit(node, step, transform);
}

// Call it once for each node: a second call would build the sources' beams again under the same
// host.
void attachModelAnimators(const ModelRef* model, scene::ISceneNode* node)
{
    if (!model || !model->particleSystem || !node)
        return;
    for (const std::unique_ptr<gfxSource>& source : model->particleSystem->sources)
        source->attach(node);
    node->addAnimator(model->particleSystem);
}

core::vector3df effectCameraPosition()
{
    if (renderState.device.sceneManager)
        if (scene::ICameraSceneNode* camera = renderState.device.sceneManager->getActiveCamera())
            return camera->getAbsolutePosition();
    return cameraPosition();
}
