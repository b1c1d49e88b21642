// Particle-system definitions as our ".spr" files write them, and their reader.
#pragma once
#include <irrlicht/vector3d.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class KeyValueFile;

namespace ps {

// One stream of particles of one material.
struct EmitterDefinition {
    std::wstring material;
    float rate = 0;        // particles per second while the system runs
    unsigned burst = 0;    // particles at the first near step
    float lifeMin = 1, lifeMax = 1;   // seconds
    float speedMin = 0, speedMax = 0; // units per second, times the stage's scale
    float cone = 180;      // half-angle in degrees around the stage's direction (with the emitting flag)
    float sizeBirth = 1, sizeDeath = 1; // quad width, times the stage's scale and the size factor
    uint32_t colourBirth = 0xFFFFFFFF, colourDeath = 0x00FFFFFF;
    float drag = 0;        // per second: the speed falls by this fraction of itself
    irr::core::vector3df gravity;
};

struct SystemDefinition {
    std::vector<EmitterDefinition> emitters;
    unsigned maxParticles = 0; // 0: the generator's per-system cap
};

// Limits against hostile files: a file cannot make a system that floods the frame on its own.
inline constexpr unsigned maxEmittersPerSystem = 16;
inline constexpr unsigned maxBurst = 10000;

using DefinitionTable = std::map<std::wstring, SystemDefinition, std::less<>>;

// Reads the kept lines of one file (its name is the one in the error lines) into `table`. A system already in the
// table is reported and its second definition skipped. `materialKnown` says whether a material name resolves.
void readParticleDefinitions(KeyValueFile& lines, DefinitionTable& table,
                             bool (*materialKnown)(const std::wstring& name, void* context), void* context);

} // namespace ps
