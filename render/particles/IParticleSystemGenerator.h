// The particle library as the program uses it: one generator per game, which loads named particle-system
// definitions and starts systems from them; each started system is a handle its caller advances until it finishes.
#pragma once
#include <irrlicht/IReferenceCounted.h>

namespace irr::io {
class IReadFile;
}
namespace irr::scene {
class ISceneManager;
class ISceneNode;
}
namespace irr::video {
class SMaterial;
}

namespace ps {

class IParticleStage;

// How the library asks the program for a material by name (called while systems are created).
class MaterialRequestCallback {
public:
    virtual ~MaterialRequestCallback() = default;
    // Fills `out` and answers true for a known name; fills a fallback and answers false otherwise.
    virtual bool requestMaterial(const wchar_t* name, irr::video::SMaterial& out) = 0;
};

// A running system. Owned by the generator: the caller keeps the pointer until `advance` answers true or until it
// calls `stop`, and never touches it afterwards. Main thread, under the render lock.
class IParticleSystem {
public:
    // Ends the system at once; the handle is gone after the call.
    virtual void stop() = 0;
    // Moves the particles on by `seconds` of game time. With `near` false nothing is emitted or drawn (the system's
    // time still runs out). True when the system has finished: the handle is gone after the call.
    virtual bool advance(float seconds, bool near) = 0;

protected:
    virtual ~IParticleSystem() = default;
};

// What the generator has done, for benchmarks and the log.
struct ParticleStatistics {
    unsigned liveSystems = 0;
    unsigned liveParticles = 0;
    unsigned long long emitted = 0;
    unsigned long long heldBack = 0; // particles a cap kept from being emitted
};

class IParticleSystemGenerator : public irr::IReferenceCounted {
public:
    // Not owned; called while systems are created. Null: every material is the engine's default.
    virtual void setMaterialRequestCallback(MaterialRequestCallback* callback) = 0;
    // Reads the definitions of one ".spr" file (the caller drops the file). Errors are logged one line each
    // ("file(line) error P0NN: text") and the rest of the file is read. False when nothing could be read.
    virtual bool loadDefinitions(irr::io::IReadFile* file, int flags) = 0;
    // Any thread once loading is over: whether a system of that name is defined.
    virtual bool isDefined(const wchar_t* name) const = 0;
    // Starts the named system for `duration` seconds (0 or less: until its particles have died after one burst),
    // placed by `stage` (the library takes its own reference), drawn under `parent` (null: the scene's root).
    // `sizeFactor` scales the particles' sizes (0 means 1). Null for an unknown name or without a stage.
    virtual IParticleSystem* create(const wchar_t* name, float duration, IParticleStage* stage,
                                    irr::scene::ISceneNode* parent, float sizeFactor) = 0;
    // The game is over: every system still running ends (its stage is dropped); definitions stay.
    virtual void endOfGame() = 0;
    virtual ParticleStatistics statistics() const = 0;
};

struct CreationParameters {
    irr::scene::ISceneManager* sceneManager = nullptr;
    unsigned maxParticlesPerSystem = 512; // a definition may ask for fewer
    unsigned maxParticles = 40000;        // all systems together
};

// One reference for the caller to drop.
IParticleSystemGenerator* createParticleSystemGenerator(const CreationParameters& parameters);

} // namespace ps
