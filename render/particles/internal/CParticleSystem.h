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
    float sizeDraw = 0, colourDraw = 0; // where in each key's range this particle lies
    unsigned char emitter = 0, look = 0;
};

// The materials of a system: every material of every emitter, one batch each; an emitter without materials has
// one look of its own (the engine's default material).
struct SystemLooks {
    std::vector<irr::video::SMaterial> materials;
    std::vector<unsigned char> firstOf, countOf; // per emitter
};

class CParticleSystem : public irr::scene::ISceneNode, public IParticleSystem {
public:
    // `capacity` particles at most; every buffer is reserved here, so steps and drawing allocate nothing.
    CParticleSystem(CParticleSystemGenerator& owner, const ParticleSystemDescriptor& descriptor, float duration,
                    IParticleStage* stage, irr::scene::ISceneNode* parent, float sizeFactor, unsigned capacity,
                    SystemLooks looks, unsigned seed, unsigned depth);
    ~CParticleSystem() override;

    void stop() override;
    bool advance(float seconds, bool near) override;
    bool update(float seconds, bool emitting) override;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    irr::u32 getMaterialCount() const override { return irr::u32(looks.materials.size()); }
    irr::video::SMaterial& getMaterial(irr::u32 i) override { return looks.materials[i]; }

    unsigned liveParticles() const { return unsigned(particles.size()); }
    // Takes the system (and the sub-systems it started) out of the scene and lets the generator forget it (the
    // last reference goes).
    void end();
    // A sub-system is ended by the system that started it, never on its own by the generator.
    bool isSubSystem() const { return depth > 0; }

private:
    bool step(float seconds, bool emitting, bool visible);
    bool stepSubSystems(float seconds, bool emitting, bool visible);
    void emit(float seconds);
    void emitOne(const ParticleSystemDescriptor& e, unsigned char index);
    irr::core::vector3df direction(const ParticleSystemDescriptor& e, bool along);
    void move(float seconds);
    float draw(float low, float high);
    void drawLook(unsigned char look, const irr::core::vector3df& right, const irr::core::vector3df& up);
    // The emitters the descriptor has now and this system has room for (an editor may change the descriptor).
    size_t emitterCount() const;
    const ParticleSystemDescriptor& emitterAt(size_t i) const;

    CParticleSystemGenerator& owner;
    // The generator's, which outlives its systems; an editor may change it while the system runs.
    const ParticleSystemDescriptor& descriptor;
    IParticleStage* stage;              // one reference
    SystemLooks looks;
    std::vector<Particle> particles;
    std::vector<float> untilNext;       // seconds to each emitter's next particle
    // The sub-systems started so far (null: not yet, or finished), one per PSysPair; each is ours to end.
    std::vector<IParticleSystem*> subSystems;
    std::vector<bool> subStarted;
    irr::scene::ISceneNode* drawParent;
    unsigned depth;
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
