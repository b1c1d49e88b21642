// The particle generator's life in a session, the detached systems, and the lookup data loaders ask.
#include "render/particles/particle_session.h"

#include <irrlicht/irrlicht.h>

#include <mutex>

#include "app/app_state.h"
#include "app/data_files.h"
#include "design/effects/effector_resources.h"
#include "foundation/log.h"
#include "render/render_state.h"
#include "render/particles/internal/resource_fetcher.h"
#include "render/particles/internal/special_fx.h"

using namespace irr;

namespace {

std::vector<ps::IParticleSystem*> detached;
std::mutex generatorSetUp; // the generator's making and its material fetcher, from the two loading threads
bool materialsLoaded = false;

// Particle systems by the generator; materials and sounds from the lookups installed before this one.
class ParticleLookups : public EffectorResources {
public:
    const GraphicsMaterial* findMaterial(const std::wstring& name) const override
    {
        return below->findMaterial(name);
    }
    bool isErrorMaterial(const GraphicsMaterial* material) const override { return below->isErrorMaterial(material); }
    audio::ISoundSource* findSound(const std::wstring& name) const override { return below->findSound(name); }
    bool isErrorSound(const audio::ISoundSource* sound) const override { return below->isErrorSound(sound); }
    bool isParticleSystemLoaded(const std::wstring& name) const override
    {
        return renderState.particleGenerator && renderState.particleGenerator->isDefined(name.c_str());
    }

    const EffectorResources* below = nullptr;
};

ParticleLookups lookups;

} // namespace

void advanceParticleList(std::vector<ps::IParticleSystem*>& systems, float seconds, bool near)
{
    for (size_t i = 0; i < systems.size();) {
        if (systems[i]->advance(seconds, near))
            systems.erase(systems.begin() + ptrdiff_t(i)); // the index stays on the one that moved up
        else
            ++i;
    }
}

void stopParticleList(std::vector<ps::IParticleSystem*>& systems)
{
    for (ps::IParticleSystem* system : systems)
        system->stop();
    systems.clear();
}

void detachParticleSystems(std::vector<ps::IParticleSystem*>& systems)
{
    detached.insert(detached.end(), systems.begin(), systems.end());
    systems.clear();
}

void advanceDetachedParticles(float seconds) { advanceParticleList(detached, seconds, true); }

unsigned detachedParticleCount() { return unsigned(detached.size()); }

// The generator is made in the rule-data phase (the loader thread) and the materials arrive in the graphics phase
// (the main thread), in either order: whichever comes second hands the generator its material fetcher.
void startParticleGenerator()
{
    std::lock_guard hold(generatorSetUp);
    if (renderState.particleGenerator || !renderState.device.sceneManager)
        return;
    ps::CreationParameters parameters;
    parameters.sceneManager = renderState.device.sceneManager;
    renderState.particleGenerator = ps::createParticleSystemGenerator(parameters);
    if (materialsLoaded)
        renderState.particleGenerator->setMaterialRequestCallback(&renderState.particleMaterialFetcher);
}

void fetchParticleMaterials()
{
    std::lock_guard hold(generatorSetUp);
    materialsLoaded = true;
    if (renderState.particleGenerator)
        renderState.particleGenerator->setMaterialRequestCallback(&renderState.particleMaterialFetcher);
}

void loadParticleFile(const std::string& path)
{
    if (!renderState.particleGenerator)
        return;
    io::IReadFile* file = renderState.device.sceneManager->getFileSystem()->createAndOpenFile(path.c_str());
    if (!file) {
        logError("Unable to open particle definitions '%s'\n", path.c_str());
        return;
    }
    {
        std::lock_guard hold(generatorSetUp); // the definitions ask the material fetcher the main thread may be setting
        renderState.particleGenerator->loadDefinitions(file, 0);
    }
    file->drop();
}

void endParticleGenerator()
{
    std::lock_guard setUp(generatorSetUp);
    materialsLoaded = false;
    MutexLock hold(appState.renderLock);
    stopParticleList(detached);
    if (renderState.particleGenerator) {
        renderState.particleGenerator
            ->endOfGame(); // before the registry's textures go: the systems' materials name them
        renderState.particleGenerator->drop();
        renderState.particleGenerator = nullptr;
    }
}

void registerParticleSession()
{
    // Before the effectors and subsystems, which name systems, in both loading modes: a session that loads without a
    // loader thread reads all rule data before its graphics. Materials are fetched when systems start, once the
    // graphics phase has loaded them.
    registerDataFile({"particle generator", DataPhase::effects, nullptr, nullptr,
                      [](const std::string&) { startParticleGenerator(); }, endParticleGenerator});
    registerDataFile({"particles", DataPhase::effects, "Particles/", ".spr", loadParticleFile, nullptr});
    registerDataFile({"particle materials", DataPhase::graphics, nullptr, nullptr,
                      [](const std::string&) { fetchParticleMaterials(); }, nullptr});
    registerDataFile({"special effects", DataPhase::graphics, nullptr, "Game Data/SpecialFX.txt", loadSpecialFX,
                      nullptr});
    if (effectorResources.get() != &lookups)
        lookups.below = effectorResources.get();
    effectorResources.install(&lookups);
}
