// The particle-system generator: reads and writes descriptors, starts systems, holds the caps and ends what a game
// left.
#include "render/particles/internal/CParticleSystemGenerator.h"

#include <irrlicht/IReadFile.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/SMaterial.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/random.h"
#include "foundation/safe_files.h"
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
    // A short read counts as a failure, so a truncated text never reaches the parser.
    return file->read(bytes.data(), u32(size)) == s32(size);
}

bool lookUpMaterial(const std::wstring& name, video::SMaterial& out, void* context)
{
    auto* fetcher = static_cast<MaterialRequestCallback*>(context);
    // Without a fetcher the lookup counts as successful and leaves `out` as it was. The context
    // must be the `MaterialRequestCallback` pointer that `readFile` passes on.
    return !fetcher || fetcher->requestMaterial(name.c_str(), out);
}

// Sub-systems nest at most this deep (a system started by a system started by ...).
constexpr unsigned maxNesting = 4;

// A look of its own for each material of each emitter, fetched by name when there is a fetcher (the descriptor's
// copy otherwise); drawn unlit and blended in any order.
SystemLooks makeLooks(const ParticleSystemDescriptor& d, MaterialRequestCallback* fetcher)
{
    SystemLooks looks;
    const size_t emitters = std::min<size_t>(1 + d.emitters.size(), maxEmittersPerSystem);
    for (size_t i = 0; i < emitters; ++i) {
        const ParticleSystemDescriptor& e = i == 0 ? d : d.emitters[i - 1];
        const size_t count = std::min(e.materials.size(), maxMaterialsPerEmitter);
        // The looks of all emitters lie in one list, and this is where the emitter's own begin.
        // Emitters with 2, 0 and 3 materials get starts 0, 2, 3 and counts 2, 1, 3. Starts are
        // stored in a byte, so the caps on emitters and materials must keep them below 256.
        looks.firstOf.push_back((unsigned char)looks.materials.size());
        looks.countOf.push_back((unsigned char)std::max<size_t>(count, 1));
        for (size_t m = 0; m < count; ++m) {
            // The descriptor's copy goes in first and the fetcher then writes over it in place.
            looks.materials.push_back(e.materials[m].material);
            if (fetcher)
                fetcher->requestMaterial(e.materials[m].name.c_str(), looks.materials.back());
        }
        // An emitter without materials gets one default look, which matches the count of 1
        // recorded above and gives `emitOne` something to pick.
        if (count == 0)
            looks.materials.emplace_back();
    }
    // This comes after the fetching, because a fetched material may bring its own values for these
    // flags.
    for (video::SMaterial& m : looks.materials) {
        m.Lighting = false;
        m.ZWriteEnable = false; // particles blend over each other in any order
        m.BackfaceCulling = false;
    }
    return looks;
}

} // namespace

CParticleSystemGenerator::CParticleSystemGenerator(const CreationParameters& p) : parameters(p) {}

// Systems keep a reference to their generator and call it when they end, so they must be gone
// before it is.
CParticleSystemGenerator::~CParticleSystemGenerator() { endOfGame(); }

bool CParticleSystemGenerator::readFile(io::IReadFile* file, std::vector<std::wstring>* names)
{
    const std::string name = file->getFileName().c_str();
    std::string bytes;
    // A file that cannot be read leaves the definitions as they were. One that is read but holds
    // no system still counts as success; only `load` treats that as an error.
    if (!readWhole(file, bytes)) {
        logError("Unable to read particle definitions '%s'\n", name.c_str());
        return false;
    }
    KeyValueFile lines;
    lines.readText(name, decodeText(bytes));
    readParticleDefinitions(lines, definitions, lookUpMaterial, fetcher, names);
    return true;
}

bool CParticleSystemGenerator::loadDefinitions(io::IReadFile* file, int)
{
    // A null file is answered with false here, where `load` throws. The number argument is not
    // used.
    return file && readFile(file, nullptr);
}

void CParticleSystemGenerator::load(io::IReadFile* file, std::wstring& name)
{
    if (!file)
        throw ParticleSystemError("Unable to open file");
    std::vector<std::wstring> names;
    if (!readFile(file, &names))
        throw ParticleSystemError("Unable to read file");
    if (names.empty())
        throw ParticleSystemError("No particle system was registered from the file");
    // When a file defines several systems, all of them are registered but only the first name is
    // handed back.
    name = names.front();
}

void CParticleSystemGenerator::save(const std::wstring& name, const std::string& path) const
{
    const auto found = definitions.find(name);
    if (found == definitions.end())
        throw ParticleSystemError("No particle system '" + toNarrow(name) + "'");
    // Checked before anything is written, so a definition that cannot be stored leaves an existing
    // file alone.
    const std::string problem = unwritableParticleDefinition(name, found->second);
    if (!problem.empty())
        throw ParticleSystemError(problem); // the file would not give the system back
    if (!writeFileReplacing(path, writeParticleDefinition(name, found->second)))
        throw ParticleSystemError("Unable to write '" + path + "': " + std::strerror(errno));
}

ParticleSystemDescriptor* CParticleSystemGenerator::getOrCreate(const std::wstring& name, bool create)
{
    if (ParticleSystemDescriptor* known = find(name))
        return known;
    // With `create` set, an unknown name gets a default descriptor that is registered at once,
    // before the caller has filled it in.
    return create ? &definitions[name] : nullptr;
}

ParticleSystemDescriptor* CParticleSystemGenerator::find(const std::wstring& name)
{
    const auto found = definitions.find(name);
    return found == definitions.end() ? nullptr : &found->second;
}

int CParticleSystemGenerator::iterate(ParticleSystemIterator& visitor) const
{
    int sum = 0;
    // The visitor is called in the middle of this walk, so it must not remove definitions. The
    // result is the sum of its answers, which is a count if it returns 1 each time.
    for (const auto& entry : definitions)
        sum += visitor.visit(entry.first);
    return sum;
}

bool CParticleSystemGenerator::isDefined(const wchar_t* name) const
{
    // The null test has to come first, because a string view cannot be built from a null pointer.
    return name && definitions.find(std::wstring_view(name)) != definitions.end();
}

IParticleSystem* CParticleSystemGenerator::create(const wchar_t* name, float duration, IParticleStage* stage,
                                                  scene::ISceneNode* parent, float sizeFactor)
{
    // Systems started from outside are level 0; `createSubSystem` passes the deeper levels.
    return name ? start(name, duration, stage, parent, sizeFactor, 0) : nullptr;
}

IParticleSystem* CParticleSystemGenerator::createSubSystem(const std::wstring& name, float duration,
                                                           IParticleStage* stage, scene::ISceneNode* parent,
                                                           float sizeFactor, unsigned depth)
{
    // Levels 0 to 4 may run. Without the limit, a definition that names itself as a sub-system
    // with no delay would start copies of itself without end. The message is logged once per
    // generator, the refusal happens each time.
    if (depth > maxNesting) {
        if (!std::exchange(nestingCapLogged, true))
            logError("Particle system '%ls' nests sub-systems deeper than %u: not started\n", name.c_str(),
                     maxNesting);
        return nullptr;
    }
    return start(name, duration, stage, parent, sizeFactor, depth);
}

IParticleSystem* CParticleSystemGenerator::start(const std::wstring_view name, float duration, IParticleStage* stage,
                                                 scene::ISceneNode* parent, float sizeFactor, unsigned depth)
{
    const auto found = definitions.find(name);
    // An unknown name, a missing stage or a missing scene manager gives null, which callers have
    // to expect.
    if (found == definitions.end() || !stage || !parameters.sceneManager)
        return nullptr;
    const ParticleSystemDescriptor& def = found->second;
    // A limit of 0 in the definition means the generator's own; otherwise the smaller of the two
    // applies, so a definition can lower the cap but not raise it.
    const unsigned capacity = def.maxParticles ? std::min(def.maxParticles, parameters.maxParticlesPerSystem)
                                               : parameters.maxParticlesPerSystem;
    if (!parent)
        parent = parameters.sceneManager->getRootSceneNode();
    // An infinite duration would keep the system from ever finishing. With 0 it does not stream,
    // but its burst still comes.
    if (!std::isfinite(duration))
        duration = 0;
    auto* made = new CParticleSystem(*this, def, duration, stage, parent, sizeFactor, capacity,
                                     makeLooks(def, fetcher), mtNext(), depth);
    // The list keeps the reference that `new` created, and `end` gives it back; the parent node
    // holds a second one.
    systems.push_back(made);
    return made;
}

float CParticleSystemGenerator::spawnInterval(const ParticleSystemDescriptor& e, float draw)
{
    // A range of 2 to 4 seconds with a draw of 0.25 gives 2.5.
    const float interval = e.spawn.lower + (e.spawn.upper - e.spawn.lower) * draw;
    if (interval >= minSpawnInterval) // NaN fails too
        return interval;
    // The interval is raised for every emitter but reported only for a streaming one, and once per
    // generator. An interval of 0 would leave the loop in `emit` without progress up to its cap.
    if (e.streaming && !std::exchange(spawnCapLogged, true))
        logWarning("Particle spawn interval %g raised to %g seconds\n", double(interval), double(minSpawnInterval));
    return minSpawnInterval;
}

float CParticleSystemGenerator::particleLife(const ParticleSystemDescriptor& e, float draw)
{
    const float life = e.life.lower + (e.life.upper - e.life.lower) * draw;
    // The minimum matters beyond looks: drawing divides the age by the life. A NaN fails this
    // comparison and is replaced as well.
    if (life >= minParticleLife)
        return life;
    if (!std::exchange(lifeCapLogged, true))
        logWarning("Particle life %g raised to %g seconds\n", double(life), double(minParticleLife));
    return minParticleLife;
}

void CParticleSystemGenerator::forget(CParticleSystem* system)
{
    const auto at = std::find(systems.begin(), systems.end(), system);
    if (at == systems.end())
        return;
    *at = systems.back(); // order does not matter: no allocation, no shifting
    // Taking A out of A, B, C leaves C, B. A walk by index during which a system ends must
    // therefore look at the same place again.
    systems.pop_back();
}

void CParticleSystemGenerator::endOfGame()
{
    // A sub-system is ended by the system that started it (which forgets it then), never before it.
    while (!systems.empty()) {
        // The search starts anew each time, because `end` calls `forget`, which shortens and
        // reorders the list. That shortening is also what ends the loop. If only sub-systems are
        // left, the last one is ended directly.
        const auto top = std::find_if(systems.rbegin(), systems.rend(),
                                      [](const CParticleSystem* s) { return !s->isSubSystem(); });
        (top != systems.rend() ? *top : systems.back())->end();
    }
}

ParticleStatistics CParticleSystemGenerator::statistics() const
{
    // The number of systems includes sub-systems, since they are entered in the same list.
    return {unsigned(systems.size()), liveTotal, emitted, heldBack};
}

IParticleSystemGenerator* createParticleSystemGenerator(const CreationParameters& parameters)
{
    return new CParticleSystemGenerator(parameters);
}

} // namespace ps
