// The effect-graphics calls: their references, what each makes in the scene, and the queue between the firing
// threads and the frame.
#include "render/effects/effect_calls.h"

#include <irrlicht/irrlicht.h>

#include <cmath>

#include "design/effects/effector_def.h"
#include "foundation/mutex.h"
#include "render/render_state.h"
#include "render/effects/internal/beam_animation.h"
#include "render/effects/effect_parent_nodes.h"
#include "render/effects/internal/effect_particles.h"
#include "render/nodes/internal/beam_node.h"
#include "render/objects/graphics_object.h"
#include "render/resources/effector_materials.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

// Guards the queue below. It must be recursive: the message reader holds it while
// queueEffectGraphics takes it again.
Mutex queueLock;
std::vector<EffGfxCall*> queued;

// The definition's colour and its material (the registry's; none when the definition names none).
void applyLook(scene::CBeamNode* beam, const effector_gfx& gfx)
{
    if (const video::SMaterial* material = effectorMaterial(gfx))
        beam->getMaterial(0) = *material;
    beam->setSecondLayer(false);
    beam->setColor(video::SColor(gfx.color));
}

core::vector3df nodePosition(const EffectEnd& end) { return end.graphics->getNode()->getAbsolutePosition(); }

} // namespace

EffGfxPair::EffGfxPair(const effector_gfx& g, generic_object* from, generic_object* to) : EffGfxCall(g)
{
    // The second hold is tried only after the first succeeds. When either fails, both ends are
    // released, which does nothing for an end that holds nothing, so a call has references on both
    // ends or on neither.
    held = source.hold(from) && target.hold(to);
    if (!held) {
        source.release();
        target.release();
        return;
    }
    // A successful hold proves both pointers non-null, so they are read only from here on. Each
    // end picks its point toward the other: the source on its firing points, the target on its
    // impact regions.
    source.pick(to->shownPosition(), true);
    target.pick(from->shownPosition(), false);
}

EffGfxPair::~EffGfxPair()
{
    source.release();
    target.release();
}

bool EffGfxPair::visible() const
{
    // shown() must come first, since fadedOut() reads the graphics pointer without a null test.
    // One faded end still shows the shot; two do not.
    return source.shown() && target.shown() && !(source.fadedOut() && target.fadedOut());
}

void EffGfxPair::playSound() const
{
    if (gfx->sound)
        source.graphics->addSoundToObject(gfx->sound, false); // not started while the source's sounds are muted
}

void EffGfxInstant::create()
{
    if (!visible())
        return;
    // The other end's node position matters only when no region point was picked; world() then
    // takes the surface point facing it.
    const core::vector3df from = source.world(nodePosition(target));
    const core::vector3df to = target.world(nodePosition(source));
    addFireParticles(*gfx, source.graphics, from);
    addHitParticles(*gfx, source.graphics, target.graphics, to, 0);
    playSound();
}

EffGfxBeam::EffGfxBeam(const effector_gfx& g, generic_object* from, generic_object* to, float seconds)
    : EffGfxPair(g, from, to), duration(seconds)
{
}

void EffGfxBeam::create()
{
    scene::ISceneNode* parent = nextEffectParent();
    if (!visible() || !parent)
        return;
    const core::vector3df from = source.world(nodePosition(target));
    const core::vector3df to = target.world(nodePosition(source));
    scene::CBeamNode* beam = scene::addBeamNode(parent->getSceneManager(), parent, from, to, -1,
                                                gfx->size * source.graphics->radius);
    applyLook(beam, *gfx);
    const u32 now = renderState.device.timer ? renderState.device.timer->getTime() : 0;
    // The animation takes its own graphics references, so the beam can outlive this call, which is
    // deleted right after create(). A duration of 0.75 s ends the beam 750 ms from now.
    auto* animation = new BeamAnimation(source, target, video::SColor(gfx->color), now,
                                        now + u32(std::lround(double(duration) * 1000.0)));
    beam->addAnimator(animation);
    animation->drop();
    addFireParticles(*gfx, source.graphics, from);
    addHitParticles(*gfx, source.graphics, target.graphics, to, 0);
    playSound();
}

EffGfxBullet::EffGfxBullet(const effector_gfx& g, generic_object* from, generic_object* to, float projectileSpeed,
                           float seconds)
    : EffGfxPair(g, from, to), speed(projectileSpeed), travelTime(seconds)
{
    if (held) { // made on the shooter's thread: a target another thread ticks is read as it published itself
        const generic_object::SeenMotion seen = to->seenMotion();
        targetVelocity = seen.velocity;
        targetAcceleration = seen.acceleration;
    }
}

// The lead uses the time the projectile speed needs to reach the target's present place, while the
// flight lasts the travel time. With start (0,0,0), end (100,0,0), velocity (0,10,0), no
// acceleration, speed 50 and travel time 2, t is 2, the aim is (100,20,0) and the flight takes
// 2000 ms.
BulletFlight planBulletFlight(const core::vector3df& start, const core::vector3df& end, const core::vector3df& v,
                              const core::vector3df& a, float speed, float travelTime, float size)
{
    BulletFlight flight;
    core::vector3df aim = end;
    if (speed > 0 && travelTime > 0) {
        const float t = (end - start).getLength() / speed;
        aim = end + v * t + a * (t * t * 0.5f);
    }
    const float distance = (aim - start).getLength();
    // An aim at the very start point has no direction to scale, so the bolt then points along Z at
    // its full length.
    flight.direction = distance > 0 ? (aim - start) * (size / distance) : core::vector3df(0, 0, size);
    // Arrives after the travel time, whatever the lead added to the way.
    flight.flightMs = travelTime > 0 ? u32(std::lround(double(travelTime) * 1000.0)) : 0;
    // Both ends of the path are set back by one bolt length, so the bolt's tip, not its tail,
    // leaves the start and reaches the aim.
    flight.from = start - flight.direction;
    flight.to = aim - flight.direction;
    return flight;
}

void EffGfxBullet::create()
{
    scene::ISceneNode* parent = nextEffectParent();
    if (!visible() || !parent)
        return;
    scene::ISceneManager* scene = parent->getSceneManager();
    const core::vector3df from = source.world(nodePosition(target));
    const core::vector3df to = target.world(nodePosition(source));
    const float size = gfx->size * source.graphics->radius;
    const BulletFlight flight = planBulletFlight(from, to, targetVelocity, targetAcceleration, speed, travelTime, size);
    // The bolt's geometry runs from the node's own origin, so moving the node alone carries it
    // along the path.
    scene::CBeamNode* bolt = scene::addBeamNode(scene, parent, {0, 0, 0}, flight.direction, -1, size * 0.25f);
    bolt->setPosition(flight.from);
    applyLook(bolt, *gfx);
    // Both animators get the same time, so the bolt is removed as it arrives.
    for (scene::ISceneNodeAnimator* animator :
         {scene->createFlyStraightAnimator(flight.from, flight.to, flight.flightMs, false, false),
          scene->createDeleteAnimator(flight.flightMs)}) {
        bolt->addAnimator(animator);
        animator->drop();
    }
    addFireParticles(*gfx, source.graphics, from);
    addHitParticles(*gfx, source.graphics, target.graphics, to, travelTime,
                    renderState.device.timer ? renderState.device.timer->getTime() : 0);
    playSound();
}

EffGfxAOE::EffGfxAOE(const effector_gfx& g, generic_object* from, float reach) : EffGfxCall(g), range(reach)
{
    held = source.hold(from);
}

EffGfxAOE::~EffGfxAOE() { source.release(); }

void EffGfxAOE::create()
{
    if (!source.shown() || source.fadedOut())
        return;
    addAreaParticles(*gfx, source.graphics, range);
    if (gfx->sound)
        source.graphics->addSoundToObject(gfx->sound, false);
}

void queueEffectGraphics(EffGfxCall* call)
{
    if (!call)
        return;
    MutexLock hold(queueLock);
    queued.push_back(call);
}

// The calls are taken out in one swap, so firing threads wait for that alone and not for the scene work.
void flushEffectGraphics()
{
    static std::vector<EffGfxCall*> creating; // main thread; keeps its storage from frame to frame
    {
        MutexLock hold(queueLock);
        // The local list was cleared by the previous flush, so the swap leaves the queue empty; a
        // call queued while these are created waits for the next flush.
        creating.swap(queued);
    }
    for (EffGfxCall* call : creating) {
        call->create();
        delete call;
    }
    creating.clear();
}

void discardEffectGraphics()
{
    MutexLock hold(queueLock);
    for (EffGfxCall* call : queued)
        delete call;
    queued.clear();
}

size_t queuedEffectGraphicsCount()
{
    MutexLock hold(queueLock);
    return queued.size();
}

// Hold this lock for as long as the reference from effectQueue() is in use: another thread's push
// can reallocate the vector.
Mutex& effectQueueLock() { return queueLock; }
std::vector<EffGfxCall*>& effectQueue() { return queued; }
