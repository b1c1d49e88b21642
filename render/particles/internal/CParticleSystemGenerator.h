// The generator: descriptors by name, the running systems, and the caps that hold emission back.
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
    void load(irr::io::IReadFile* file, std::wstring& name) override;
    void save(const std::wstring& name, const std::string& path) const override;
    ParticleSystemDescriptor* getOrCreate(const std::wstring& name, bool create) override;
    ParticleSystemDescriptor* find(const std::wstring& name) override;
    int iterate(ParticleSystemIterator& visitor) const override;
    void endOfGame() override;
    ParticleStatistics statistics() const override;

    // A system started by another (`depth` above 0); null past the nesting cap, so a system that names itself as
    // its own sub-system does not start systems without end.
    IParticleSystem* createSubSystem(const std::wstring& name, float duration, IParticleStage* stage,
                                     irr::scene::ISceneNode* parent, float sizeFactor, unsigned depth);
    // The next interval of an emitter at `draw` in [0, 1] within its spawn range, and a particle's life: both held
    // to their least values (and logged once per generator when a descriptor asks for less).
    float spawnInterval(const ParticleSystemDescriptor& emitter, float draw);
    float particleLife(const ParticleSystemDescriptor& emitter, float draw);

    // The systems' share of the global cap: false when one more particle would pass it.
    bool mayEmit() const { return liveTotal < parameters.maxParticles; }
    void counted(int change) { liveTotal += unsigned(change); }
    void noteEmitted() { ++emitted; }
    void noteHeldBack() { ++heldBack; }
    // A system that ended leaves the list.
    void forget(CParticleSystem* system);

private:
    bool readFile(irr::io::IReadFile* file, std::vector<std::wstring>* names);
    IParticleSystem* start(const std::wstring_view name, float duration, IParticleStage* stage,
                           irr::scene::ISceneNode* parent, float sizeFactor, unsigned depth);

    CreationParameters parameters;
    MaterialRequestCallback* fetcher = nullptr;
    DefinitionTable definitions;
    std::vector<CParticleSystem*> systems; // one reference each
    unsigned liveTotal = 0;
    unsigned long long emitted = 0, heldBack = 0;
    bool spawnCapLogged = false, lifeCapLogged = false, nestingCapLogged = false;
};

} // namespace ps
