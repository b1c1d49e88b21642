// The particle-system generator: reads definitions, starts systems, holds the caps and ends what a game left.
#include "render/particles/internal/CParticleSystemGenerator.h"

#include <irrlicht/IReadFile.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/SMaterial.h>

#include <algorithm>
#include <string>

#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/text_convert.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/internal/CParticleSystem.h"

using namespace irr;

namespace ps {
namespace {

// Definition files are data: one larger than this is refused before it is read.
constexpr long definitionFileLimit = 1L << 20;

bool readWhole(io::IReadFile* file, std::string& bytes)
{
    const long size = file->getSize();
    if (size < 0 || size > definitionFileLimit)
        return false;
    bytes.resize(size_t(size));
    return file->read(bytes.data(), u32(size)) == s32(size);
}

bool materialKnown(const std::wstring& name, void* context)
{
    auto* fetcher = static_cast<MaterialRequestCallback*>(context);
    video::SMaterial scratch;
    return !fetcher || fetcher->requestMaterial(name.c_str(), scratch);
}

} // namespace

CParticleSystemGenerator::CParticleSystemGenerator(const CreationParameters& p) : parameters(p) {}

CParticleSystemGenerator::~CParticleSystemGenerator() { endOfGame(); }

bool CParticleSystemGenerator::loadDefinitions(io::IReadFile* file, int)
{
    if (!file)
        return false;
    const std::string name = file->getFileName().c_str();
    std::string bytes;
    if (!readWhole(file, bytes)) {
        logError("Unable to read particle definitions '%s'\n", name.c_str());
        return false;
    }
    KeyValueFile lines;
    lines.readText(name, decodeText(bytes));
    readParticleDefinitions(lines, definitions, materialKnown, fetcher);
    return true;
}

bool CParticleSystemGenerator::isDefined(const wchar_t* name) const
{
    return name && definitions.find(std::wstring_view(name)) != definitions.end();
}

IParticleSystem* CParticleSystemGenerator::create(const wchar_t* name, float duration, IParticleStage* stage,
                                                  scene::ISceneNode* parent, float sizeFactor)
{
    const auto found = name ? definitions.find(std::wstring_view(name)) : definitions.end();
    if (found == definitions.end() || !stage || !parameters.sceneManager)
        return nullptr;
    const SystemDefinition& def = found->second;
    std::vector<video::SMaterial> materials(def.emitters.size());
    for (size_t i = 0; i < def.emitters.size(); ++i) {
        if (fetcher)
            fetcher->requestMaterial(def.emitters[i].material.c_str(), materials[i]);
        materials[i].Lighting = false;
        materials[i].ZWriteEnable = false; // particles blend over each other in any order
        materials[i].BackfaceCulling = false;
    }
    const unsigned capacity = def.maxParticles ? std::min(def.maxParticles, parameters.maxParticlesPerSystem)
                                               : parameters.maxParticlesPerSystem;
    if (!parent)
        parent = parameters.sceneManager->getRootSceneNode();
    if (!std::isfinite(duration))
        duration = 0;
    auto* made = new CParticleSystem(*this, def, duration, stage, parent, sizeFactor, capacity,
                                     std::move(materials), mtNext());
    systems.push_back(made);
    return made;
}

void CParticleSystemGenerator::forget(CParticleSystem* system)
{
    const auto at = std::find(systems.begin(), systems.end(), system);
    if (at == systems.end())
        return;
    *at = systems.back(); // order does not matter: no allocation, no shifting
    systems.pop_back();
}

void CParticleSystemGenerator::endOfGame()
{
    while (!systems.empty())
        systems.back()->end();
}

ParticleStatistics CParticleSystemGenerator::statistics() const
{
    return {unsigned(systems.size()), liveTotal, emitted, heldBack};
}

IParticleSystemGenerator* createParticleSystemGenerator(const CreationParameters& parameters)
{
    return new CParticleSystemGenerator(parameters);
}

} // namespace ps
