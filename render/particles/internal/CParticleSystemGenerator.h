// The generator: definitions by name, the running systems, and the caps that hold emission back.
#pragma once
#include <vector>

#include "render/particles/IParticleSystemGenerator.h"
#include "render/particles/internal/particle_definitions.h"

namespace ps {

class CParticleSystem;

class CParticleSystemGenerator : public IParticleSystemGenerator {
public:
    explicit CParticleSystemGenerator(const CreationParameters& parameters);
    ~CParticleSystemGenerator() override;

    void setMaterialRequestCallback(MaterialRequestCallback* callback) override { fetcher = callback; }
    bool loadDefinitions(irr::io::IReadFile* file, int flags) override;
    bool isDefined(const wchar_t* name) const override;
    IParticleSystem* create(const wchar_t* name, float duration, IParticleStage* stage,
                            irr::scene::ISceneNode* parent, float sizeFactor) override;
    void endOfGame() override;
    ParticleStatistics statistics() const override;

    // The systems' share of the global cap: false when one more particle would pass it.
    bool mayEmit() const { return liveTotal < parameters.maxParticles; }
    void counted(int change) { liveTotal += unsigned(change); }
    void noteEmitted() { ++emitted; }
    void noteHeldBack() { ++heldBack; }
    // A system that ended leaves the list.
    void forget(CParticleSystem* system);

private:
    CreationParameters parameters;
    MaterialRequestCallback* fetcher = nullptr;
    DefinitionTable definitions;
    std::vector<CParticleSystem*> systems; // one reference each
    unsigned liveTotal = 0;
    unsigned long long emitted = 0, heldBack = 0;
};

} // namespace ps
