// A running particle system: emission by the definition's emitters, motion, and its one draw per emitter.
#include "render/particles/internal/CParticleSystem.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>

#include "render/particles/IParticleStage.h"
#include "render/particles/internal/CParticleSystemGenerator.h"

using namespace irr;

namespace ps {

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
        core::vector3df offset = position * base.scale;
        base.rotation.rotateVect(offset);
        frame.position = base.position + offset;
        frame.rotation = base.rotation * turn;
        frame.velocity = base.velocity + velocity;
        frame.scale = base.scale * scale.X;
        return frame;
    }
    frame.position = position;
    frame.rotation = turn;
    frame.velocity = velocity;
    frame.scale = scale.X;
    return frame;
}

CParticleSystem::CParticleSystem(CParticleSystemGenerator& generator, const SystemDefinition& def, float seconds,
                                 IParticleStage* placing, scene::ISceneNode* parent, float size, unsigned most,
                                 std::vector<video::SMaterial> looks, unsigned seed)
    : scene::ISceneNode(parent, parent->getSceneManager(), -1), owner(generator), definition(def), stage(placing),
      materials(std::move(looks)), random(seed), duration(seconds), sizeFactor(size > 0 ? size : 1.f),
      capacity(most)
{
    stage->grab();
    particles.reserve(capacity);
    carry.assign(definition.emitters.size(), 0.f);
    vertices.resize(size_t(capacity) * 4);
    indices.resize(size_t(capacity) * 6);
    for (unsigned i = 0; i < capacity; ++i) {
        const u16 v = u16(i * 4);
        const u16 quad[6] = {v, u16(v + 1), u16(v + 2), v, u16(v + 2), u16(v + 3)};
        std::copy(quad, quad + 6, indices.begin() + i * 6);
        vertices[i * 4 + 0].TCoords.set(0, 1);
        vertices[i * 4 + 1].TCoords.set(0, 0);
        vertices[i * 4 + 2].TCoords.set(1, 0);
        vertices[i * 4 + 3].TCoords.set(1, 1);
    }
    setAutomaticCulling(scene::EAC_OFF); // particles live in world space, wherever the parent is
    following = stage->firstFlag();
    frame = resolveStage(*stage);
}

CParticleSystem::~CParticleSystem() { stage->drop(); }

void CParticleSystem::end()
{
    owner.counted(-int(particles.size()));
    particles.clear();
    owner.forget(this);
    remove(); // the parent's reference
    drop();   // the generator's
}

void CParticleSystem::stop() { end(); }

bool CParticleSystem::advance(float seconds, bool near)
{
    if (seconds < 0 || !std::isfinite(seconds))
        seconds = 0;
    elapsed += seconds;
    drawn = near;
    if (following)
        frame = resolveStage(*stage);
    move(seconds);
    if (near)
        emit(seconds);
    const bool running = elapsed < duration;
    if (!running && particles.empty()) {
        end();
        return true;
    }
    return false;
}

float CParticleSystem::draw(float low, float high)
{
    return low + (high - low) * std::uniform_real_distribution<float>(0.f, 1.f)(random);
}

void CParticleSystem::emit(float seconds)
{
    const bool first = !burstDone;
    burstDone = true;
    const bool running = elapsed < duration;
    for (size_t i = 0; i < definition.emitters.size(); ++i) {
        const EmitterDefinition& e = definition.emitters[i];
        unsigned count = first ? e.burst : 0;
        if (running) {
            carry[i] += e.rate * seconds;
            const float whole = std::floor(carry[i]);
            carry[i] -= whole;
            count += unsigned(std::min(whole, float(maxBurst)));
        }
        for (unsigned n = 0; n < count; ++n)
            emitOne(e, (unsigned char)i);
    }
}

void CParticleSystem::emitOne(const EmitterDefinition& e, unsigned char index)
{
    if (particles.size() >= capacity || !owner.mayEmit()) {
        owner.noteHeldBack();
        return;
    }
    Particle p;
    // A stage that answers a new place each time (a random sphere) spreads each particle anew.
    p.position = following ? resolveStage(*stage).position : frame.position;
    p.velocity = direction(e, stage->secondFlag()) * (draw(e.speedMin, e.speedMax) * frame.scale) + frame.velocity;
    p.life = std::max(draw(e.lifeMin, e.lifeMax), 0.001f);
    p.emitter = index;
    particles.push_back(p);
    owner.counted(1);
    owner.noteEmitted();
}

// Uniform over the cone around the stage's +Z (along its rotation), or over the whole sphere.
core::vector3df CParticleSystem::direction(const EmitterDefinition& e, bool along)
{
    const float lowest = along ? std::cos(e.cone * core::DEGTORAD) : -1.f;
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
    size_t kept = 0;
    for (Particle& p : particles) {
        p.age += seconds;
        if (p.age >= p.life)
            continue;
        const EmitterDefinition& e = definition.emitters[p.emitter];
        p.velocity += e.gravity * (seconds * frame.scale);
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

namespace {
u8 blend(u32 a, u32 b, float t, int shift)
{
    const float x = float((a >> shift) & 0xFF), y = float((b >> shift) & 0xFF);
    return u8(x + (y - x) * t);
}
} // namespace

void CParticleSystem::drawEmitter(unsigned char index, const core::vector3df& right, const core::vector3df& up)
{
    const EmitterDefinition& e = definition.emitters[index];
    unsigned quads = 0;
    for (const Particle& p : particles) {
        if (p.emitter != index)
            continue;
        const float t = p.age / p.life;
        const float half = 0.5f * (e.sizeBirth + (e.sizeDeath - e.sizeBirth) * t) * frame.scale * sizeFactor;
        const video::SColor colour(blend(e.colourBirth, e.colourDeath, t, 24), blend(e.colourBirth, e.colourDeath, t, 16),
                                   blend(e.colourBirth, e.colourDeath, t, 8), blend(e.colourBirth, e.colourDeath, t, 0));
        const core::vector3df h = right * half, v = up * half;
        video::S3DVertex* q = &vertices[quads * 4];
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
    driver->setMaterial(materials[index]);
    driver->drawIndexedTriangleList(vertices.data(), quads * 4, indices.data(), quads * 2);
}

void CParticleSystem::render()
{
    scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!camera)
        return;
    const core::matrix4& view = camera->getViewMatrix();
    const core::vector3df right(view[0], view[4], view[8]);
    const core::vector3df up(view[1], view[5], view[9]);
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    for (size_t i = 0; i < definition.emitters.size(); ++i)
        drawEmitter((unsigned char)i, right, up);
}

} // namespace ps
