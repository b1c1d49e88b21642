// A running particle system: emission by the descriptor's emitters, motion, its sub-systems, and one draw per
// material.
#include "render/particles/internal/CParticleSystem.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "render/particles/IParticleStage.h"
#include "render/particles/internal/CParticleSystemGenerator.h"

using namespace irr;

namespace ps {

// Works from the innermost stage outwards by recursion, so a chain of stages must not loop back on
// itself. With a base at (10, 0, 0), scale 2 and no rotation, an offset of (1, 0, 0) lands at (12,
// 0, 0).
StageFrame resolveStage(IParticleStage& stage)
{
    StageFrame frame;
    core::vector3df position, rotation, velocity, scale;
    stage.getPosition(position);
    stage.getRotation(rotation);
    stage.getVelocity(velocity);
    stage.getScale(scale);
    core::matrix4 turn;
    turn.setRotationDegrees(rotation);
    if (IParticleStage* inner = stage.getInnerStage()) {
        const StageFrame base = resolveStage(*inner);
        // The offset is scaled and then turned by the base, which places it in the base's own
        // axes. The velocity below is added as it is, neither turned nor scaled.
        core::vector3df offset = position * base.scale;
        base.rotation.rotateVect(offset);
        frame.position = base.position + offset;
        frame.rotation = base.rotation * turn;
        frame.velocity = base.velocity + velocity;
        // Scale is one number from here on: the X component stands for all three axes.
        frame.scale = base.scale * scale.X;
        return frame;
    }
    frame.position = position;
    frame.rotation = turn;
    frame.velocity = velocity;
    frame.scale = scale.X;
    return frame;
}

CParticleSystem::CParticleSystem(CParticleSystemGenerator& generator, const ParticleSystemDescriptor& desc,
                                 float seconds, IParticleStage* placing, scene::ISceneNode* parent, float size,
                                 unsigned most, SystemLooks materials, unsigned seed, unsigned level)
    : scene::ISceneNode(parent, parent->getSceneManager(), -1), owner(generator), descriptor(desc), stage(placing),
      looks(std::move(materials)), drawParent(parent), depth(level), random(seed), duration(seconds),
      sizeFactor(size > 0 ? size : 1.f), capacity(most)
{
    // Held for the system's whole life and dropped in the destructor, since later steps ask the
    // stage again.
    stage->grab();
    // `emitOne` stops at the capacity, so adding particles never reallocates.
    particles.reserve(capacity);
    untilNext.assign(looks.firstOf.size(), 0.f);
    // The first wait is a drawn interval too, so a stream begins after a pause; only a burst comes
    // at once.
    for (size_t i = 0; i < untilNext.size(); ++i)
        untilNext[i] = owner.spawnInterval(emitterAt(i), draw(0.f, 1.f));
    subSystems.assign(std::min(descriptor.subSystems.size(), maxSubSystems), nullptr);
    subStarted.assign(subSystems.size(), false);
    vertices.resize(size_t(capacity) * 4);
    indices.resize(size_t(capacity) * 6);
    for (unsigned i = 0; i < capacity; ++i) {
        // Indices are 16 bits wide and each quad takes 4 vertices, so they can number 16384 quads.
        // The capacity has to stay within that.
        const u16 v = u16(i * 4);
        // Each quad is the triangles 0-1-2 and 0-2-3. Indices and texture coordinates never
        // change, so they are written once here; `drawLook` fills in positions and colours.
        const u16 quad[6] = {v, u16(v + 1), u16(v + 2), v, u16(v + 2), u16(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + i * 6);
        vertices[i * 4 + 0].TCoords.set(0, 1);
        vertices[i * 4 + 1].TCoords.set(0, 0);
        vertices[i * 4 + 2].TCoords.set(1, 0);
        vertices[i * 4 + 3].TCoords.set(1, 1);
    }
    setAutomaticCulling(scene::EAC_OFF); // particles live in world space, wherever the parent is
    // When the stage is not followed, the frame resolved here serves for the system's whole life.
    following = stage->firstFlag();
    frame = resolveStage(*stage);
}

CParticleSystem::~CParticleSystem() { stage->drop(); }

// Bounded both by the waits set up at the start and by the descriptor's present list, so an index
// below it is valid in either.
size_t CParticleSystem::emitterCount() const { return std::min(untilNext.size(), 1 + descriptor.emitters.size()); }

const ParticleSystemDescriptor& CParticleSystem::emitterAt(size_t i) const
{
    return i == 0 ? descriptor : descriptor.emitters[i - 1];
}

// Sub-systems go first, then the particles are handed back to the generator's total, then the
// references. The last drop may delete this object, so nothing may touch a member after it, and
// callers must forget their pointer.
void CParticleSystem::end()
{
    for (IParticleSystem*& sub : subSystems)
        if (sub)
            std::exchange(sub, nullptr)->stop();
    owner.counted(-int(particles.size()));
    particles.clear();
    owner.forget(this);
    remove(); // the parent's reference
    drop();   // the generator's
}

void CParticleSystem::stop() { end(); }

// Far away the system neither emits nor draws, but its particles still age and move.
bool CParticleSystem::advance(float seconds, bool near) { return step(seconds, near, near); }

bool CParticleSystem::update(float seconds, bool emitting) { return step(seconds, emitting, true); }

// Returns true once the system has ended itself, after which the pointer is no longer valid.
bool CParticleSystem::step(float seconds, bool emitting, bool visible)
{
    // A negative, infinite or NaN step would spoil the elapsed time for good, so it counts as no
    // time at all.
    if (seconds < 0 || !std::isfinite(seconds))
        seconds = 0;
    elapsed += seconds;
    drawn = visible;
    if (following)
        frame = resolveStage(*stage);
    // Moving comes before emitting, so a new particle is not aged in the step that creates it.
    move(seconds);
    if (emitting)
        emit(seconds);
    const bool subsRunning = stepSubSystems(seconds, emitting, visible);
    const bool running = elapsed < duration;
    // Running out of time is not enough: the last particles live out their lives and the
    // sub-systems finish first.
    if (!running && particles.empty() && !subsRunning) {
        end();
        return true;
    }
    return false;
}

// Starts each sub-system once its delay has passed and steps those running; true while one runs or waits.
bool CParticleSystem::stepSubSystems(float seconds, bool emitting, bool visible)
{
    bool any = false;
    for (size_t i = 0; i < subSystems.size() && i < descriptor.subSystems.size(); ++i) {
        const ParticleSystemDescriptor::PSysPair& pair = descriptor.subSystems[i];
        // A delay beyond the system's own time never comes: such a sub-system would keep the system alive.
        const bool due = pair.delay <= 0 || pair.delay < duration;
        if (!subStarted[i] && due && elapsed >= pair.delay) {
            // Marked before the attempt, so a sub-system the generator refuses is not asked for
            // again each step.
            subStarted[i] = true;
            subSystems[i] = owner.createSubSystem(pair.name, pair.duration, stage, drawParent, sizeFactor, depth + 1);
        }
        // True means that the sub-system has already ended and released itself, so the pointer
        // must be cleared and not stopped later.
        if (subSystems[i] && subSystems[i]->update(seconds, emitting))
            subSystems[i] = nullptr;
        // `update` always marks a sub-system as drawn, so the parent's visibility is put in
        // afterwards.
        if (subSystems[i])
            static_cast<CParticleSystem*>(subSystems[i])->drawn = visible;
        any |= subSystems[i] || (!subStarted[i] && due);
    }
    return any;
}

// A particle due within this of the step's end comes in this step: sums of float intervals fall either side of
// the exact time, and 20 a second for 0.4 seconds must make 8, not sometimes 7.
constexpr float spawnSlack = 1e-5f;

float CParticleSystem::draw(float low, float high)
{
    return low + (high - low) * std::uniform_real_distribution<float>(0.f, 1.f)(random);
}

void CParticleSystem::emit(float seconds)
{
    // The burst belongs to the first step that emits, not to the first step: a system that starts
    // far away keeps it until it comes near.
    const bool first = !burstDone;
    burstDone = true;
    const bool running = elapsed < duration;
    for (size_t i = 0; i < emitterCount(); ++i) {
        const ParticleSystemDescriptor& e = emitterAt(i);
        // The burst and the stream share one cap per step. For the stream, an interval of 0.05
        // with 0.05 left to wait and a step of 0.12 goes to -0.07, -0.02 and 0.03: two particles,
        // and 0.03 carried over.
        unsigned count = first ? std::min(e.burst, maxBurst) : 0;
        // At most maxBurst a step however short the interval: a long step must not loop without end.
        for (untilNext[i] -= running && e.streaming ? seconds : 0.f; untilNext[i] <= spawnSlack && count < maxBurst;
             ++count)
            untilNext[i] += owner.spawnInterval(e, draw(0.f, 1.f));
        untilNext[i] = std::max(untilNext[i], 0.f); // what a capped step owed is not owed later
        for (unsigned n = 0; n < count; ++n)
            emitOne(e, (unsigned char)i);
    }
}

void CParticleSystem::emitOne(const ParticleSystemDescriptor& e, unsigned char index)
{
    // A particle refused by the system's capacity or the generator's limit is counted and lost,
    // not postponed.
    if (particles.size() >= capacity || !owner.mayEmit()) {
        owner.noteHeldBack();
        return;
    }
    Particle p;
    // A stage that answers a new place each time (a random sphere) spreads each particle anew.
    p.position = following ? resolveStage(*stage).position : frame.position;
    // The stage's second flag chooses between a cone along its rotation and the whole sphere. Its
    // scale affects the drawn speed but not the velocity inherited from the stage.
    p.velocity = direction(e, stage->secondFlag()) * (draw(e.speed.lower, e.speed.upper) * frame.scale)
                 + frame.velocity;
    p.life = owner.particleLife(e, draw(0.f, 1.f));
    // Both draws are kept with the particle, so its size and colour follow one course through its
    // life instead of flickering.
    p.sizeDraw = draw(0.f, 1.f);
    p.colourDraw = draw(0.f, 1.f);
    p.emitter = index;
    const unsigned looksOf = std::max<unsigned>(looks.countOf[index], 1);
    // With 3 looks starting at 4, a draw of 2.7 picks look 6. The minimum catches a draw that
    // rounds up to 3.
    p.look = (unsigned char)(looks.firstOf[index] + std::min(unsigned(draw(0.f, float(looksOf))), looksOf - 1));
    particles.push_back(p);
    owner.counted(1);
    owner.noteEmitted();
}

// Uniform over the spread around the stage's +Z (along its rotation), or over the whole sphere.
core::vector3df CParticleSystem::direction(const ParticleSystemDescriptor& e, bool along)
{
    const float spread = std::isfinite(e.spread) ? std::clamp(e.spread, 0.f, 180.f) : 180.f;
    // Equal slices of a sphere's axis have equal surface, so an even draw of `z` spreads
    // directions evenly. A spread of 60 degrees draws `z` from 0.5 to 1, and 180 degrees covers
    // the sphere.
    const float lowest = along ? std::cos(spread * core::DEGTORAD) : -1.f;
    const float z = draw(lowest, 1.f);
    const float around = draw(0.f, 2.f * core::PI);
    const float ring = std::sqrt(std::max(0.f, 1.f - z * z));
    core::vector3df d(ring * std::cos(around), ring * std::sin(around), z);
    if (along)
        frame.rotation.rotateVect(d);
    return d;
}

void CParticleSystem::move(float seconds)
{
    // Survivors are packed towards the front in the same pass. The write position never passes the
    // read position, so no unread particle is overwritten.
    size_t kept = 0;
    const size_t emitters = emitterCount();
    for (Particle& p : particles) {
        p.age += seconds;
        if (p.age >= p.life || p.emitter >= emitters)
            continue;
        const ParticleSystemDescriptor& e = emitterAt(p.emitter);
        p.velocity += e.gravity * (seconds * frame.scale);
        // Drag 2 over 0.1 seconds leaves 0.8 of the velocity. The floor at 0 keeps a long step
        // from turning the particle round.
        p.velocity *= std::max(0.f, 1.f - e.drag * seconds);
        p.position += p.velocity * seconds;
        particles[kept++] = p;
    }
    owner.counted(-int(particles.size() - kept));
    particles.resize(kept); // never grows: no allocation
}

void CParticleSystem::OnRegisterSceneNode()
{
    if (IsVisible && drawn && !particles.empty())
        SceneManager->registerNodeForRendering(this, scene::ESNRP_TRANSPARENT);
    ISceneNode::OnRegisterSceneNode();
}

void CParticleSystem::drawLook(unsigned char look, const core::vector3df& right, const core::vector3df& up)
{
    const size_t emitters = emitterCount();
    unsigned quads = 0;
    for (const Particle& p : particles) {
        if (p.look != look || p.emitter >= emitters)
            continue;
        const ParticleSystemDescriptor& e = emitterAt(p.emitter);
        // Dead particles were removed in `move` and lives have a positive minimum, so this stays
        // from 0 to below 1.
        const float t = p.age / p.life;
        const float half = 0.5f * sizeAt(e, t, p.sizeDraw) * frame.scale * sizeFactor;
        const video::SColor colour = colourAt(e, t, p.colourDraw);
        const core::vector3df h = right * half, v = up * half;
        // Each look fills the vertex buffer from its start again, so its quads must be drawn
        // before the next look is built.
        video::S3DVertex* q = &vertices[quads * 4];
        // The corner order must match the texture coordinates set in the constructor: lower left,
        // upper left, upper right, lower right.
        q[0].Pos = p.position - h - v;
        q[1].Pos = p.position - h + v;
        q[2].Pos = p.position + h + v;
        q[3].Pos = p.position + h - v;
        for (int k = 0; k < 4; ++k)
            q[k].Color = colour;
        ++quads;
    }
    if (quads == 0)
        return;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setMaterial(looks.materials[look]);
    driver->drawIndexedTriangleList(vertices.data(), quads * 4, indices.data(), quads * 2);
}

void CParticleSystem::render()
{
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera)
        return;
    const core::matrix4& view = camera->getViewMatrix();
    // The first two rows of the view matrix's rotation are the camera's right and up axes in world
    // space; quads built on them face the camera.
    const core::vector3df right(view[0], view[4], view[8]);
    const core::vector3df up(view[1], view[5], view[9]);
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    // Particle positions are already in world space, so the node's own transform must not be
    // applied again.
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    for (size_t i = 0; i < looks.materials.size(); ++i)
        drawLook((unsigned char)i, right, up);
}

} // namespace ps
