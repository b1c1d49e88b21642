// One running particle system: a scene node that draws its live particles as camera-facing quads, one batch per
// emitter, and the handle its caller advances.
#pragma once
#include <irrlicht/ISceneNode.h>
#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>

#include <random>
#include <vector>

#include "render/particles/IParticleSystemGenerator.h"
#include "render/particles/internal/particle_definitions.h"

namespace ps {

class CParticleSystemGenerator;

// Where the stage chain puts the system this step.
struct StageFrame {
    irr::core::vector3df position, velocity;
    irr::core::matrix4 rotation; // rotation only
    float scale = 1;
};
// Resolves a chain: an inner stage's frame first, the outer stage's values relative to it.
StageFrame resolveStage(IParticleStage& stage);

struct Particle {
    irr::core::vector3df position, velocity;
    float age = 0, life = 1;
    unsigned char emitter = 0;
};

class CParticleSystem : public irr::scene::ISceneNode, public IParticleSystem {
public:
    // `capacity` particles at most; every buffer is reserved here, so steps and drawing allocate nothing.
    CParticleSystem(CParticleSystemGenerator& owner, const SystemDefinition& definition, float duration,
                    IParticleStage* stage, irr::scene::ISceneNode* parent, float sizeFactor, unsigned capacity,
                    std::vector<irr::video::SMaterial> materials, unsigned seed);
    ~CParticleSystem() override;

    void stop() override;
    bool advance(float seconds, bool near) override;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    irr::u32 getMaterialCount() const override { return irr::u32(materials.size()); }
    irr::video::SMaterial& getMaterial(irr::u32 i) override { return materials[i]; }

    unsigned liveParticles() const { return unsigned(particles.size()); }
    // Takes the system out of the scene and lets the generator forget it (the last reference goes).
    void end();

private:
    void emit(float seconds);
    void emitOne(const EmitterDefinition& e, unsigned char index);
    irr::core::vector3df direction(const EmitterDefinition& e, bool along);
    void move(float seconds);
    float draw(float low, float high);
    void drawEmitter(unsigned char index, const irr::core::vector3df& right, const irr::core::vector3df& up);

    CParticleSystemGenerator& owner;
    const SystemDefinition& definition; // the generator's, which outlives its systems
    IParticleStage* stage;              // one reference
    std::vector<irr::video::SMaterial> materials; // one per emitter
    std::vector<Particle> particles;
    std::vector<float> carry;           // fractional particles owed per emitter
    std::vector<irr::video::S3DVertex> vertices;
    std::vector<irr::u16> indices;
    std::mt19937 random;
    StageFrame frame;
    irr::core::aabbox3df box;
    float duration, elapsed = 0, sizeFactor;
    unsigned capacity;
    bool burstDone = false, drawn = false, following;
};

} // namespace ps
