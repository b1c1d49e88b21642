// Particle-system descriptors as our ".spr" files write them: the reader, the writer, and how a descriptor's curves
// and limits are read by the systems that draw from it.
#pragma once
#include <map>
#include <string>

#include "render/particles/IParticleSystemGenerator.h"

class KeyValueFile;

namespace ps {

// Limits against hostile files and unbounded edits: a descriptor cannot make a system that floods the frame or a
// file that takes long to read.
inline constexpr unsigned maxEmittersPerSystem = 16;
inline constexpr unsigned maxBurst = 10000;
inline constexpr size_t maxMaterialsPerEmitter = 16;
inline constexpr size_t maxSubSystems = 16;
// The shortest time between two particles of one emitter: a spawn interval of 0 or less (or shorter than this)
// would ask for particles without end.
inline constexpr float minSpawnInterval = 0.001f;
// The shortest life a particle is given: a negative life makes particles that die as they are born.
inline constexpr float minParticleLife = 0.001f;

using DefinitionTable = std::map<std::wstring, ParticleSystemDescriptor, std::less<>>;

// An emitter as a file's "Emitter:" line starts it: no stream until a Spawn or Rate line, life 1, speed 0, every
// direction, no keys (the drawing defaults below).
ParticleSystemDescriptor fileEmitter();

// Reads the kept lines of one file (its name is the one in the error lines) into `table`, appending to `names`
// each system the file registered, in file order. A system already in the table is reported and its second
// definition skipped. `requestMaterial` (may be null) resolves a material name into the descriptor's copy and says
// whether the name is known.
using MaterialLookup = bool (*)(const std::wstring& name, irr::video::SMaterial& out, void* context);
void readParticleDefinitions(KeyValueFile& lines, DefinitionTable& table, MaterialLookup requestMaterial,
                             void* context, std::vector<std::wstring>* names = nullptr);

// The text of one system in the file format, every field the descriptor holds ("C" locale numbers, each float
// written so that it reads back to the same value).
std::string writeParticleDefinition(const std::wstring& name, const ParticleSystemDescriptor& descriptor);
// Why the written text would not read back to an equal descriptor (a name with a line break, a number that is not
// finite, more entries than the reader takes); empty when it would. A save refuses such a descriptor.
std::string unwritableParticleDefinition(const std::wstring& name, const ParticleSystemDescriptor& descriptor);

// The emitter's size and colour at `age` (0 birth, 1 death) for a particle's draw in [0, 1]. Without keys a
// particle keeps size 1 and fades from opaque white to transparent white. Allocate nothing.
float sizeAt(const ParticleSystemDescriptor& emitter, float age, float draw);
irr::video::SColor colourAt(const ParticleSystemDescriptor& emitter, float age, float draw);

} // namespace ps
