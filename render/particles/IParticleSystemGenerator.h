// The particle library as the program uses it: one generator per game (and one per particle-editor run), which
// loads named particle-system descriptors and starts systems from them; each started system is a handle its caller
// advances until it finishes. The editing half finds, changes, saves and lists the descriptors. Main thread.
#pragma once
#include <irrlicht/IReferenceCounted.h>
#include <irrlicht/SColor.h>
#include <irrlicht/SMaterial.h>
#include <irrlicht/vector3d.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace irr::io {
class IReadFile;
}
namespace irr::scene {
class ISceneManager;
class ISceneNode;
}

namespace ps {

// What the library throws from its editing operations (load, save). what() is UTF-8.
class ParticleSystemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Visits each registered system's name (`IParticleSystemGenerator::iterate`). The library adds up the answers
// and hands the sum back to the caller; it gives them no other meaning.
class ParticleSystemIterator {
public:
    virtual ~ParticleSystemIterator() = default;
    virtual int visit(const std::wstring& name) = 0;
};

// A range the library draws a value from (uniformly between the bounds; the bounds may stand in either order).
template <class T>
struct SRandomRange {
    T lower{}, upper{};
    bool operator==(const SRandomRange&) const = default;
};

// One key of a curve: the value at `time` of a particle's life (0 its birth, 1 its death).
template <class V>
struct PointValue {
    float time = 0;
    V value{};
    bool operator==(const PointValue&) const = default;
};

// Keys more than this on one curve are refused: each particle looks its keys up every frame, and an editor that
// adds keys without bound must not make each insertion (or the file) grow without end.
inline constexpr size_t maxCurveKeys = 256;

// A key-frame curve: keys in ascending time, one key per exact time. Between keys the library interpolates
// linearly; before the first and after the last key the end key holds.
template <class V>
class SBezier {
public:
    // Inserts the key, or replaces the key of exactly that time. False (nothing changed) when the curve is full
    // or the time is not a number.
    bool setKeyPoint(float time, const V& value)
    {
        if (time != time)
            return false;
        const auto at = std::lower_bound(keys.begin(), keys.end(), time,
                                         [](const PointValue<V>& k, float t) { return k.time < t; });
        if (at != keys.end() && at->time == time) {
            at->value = value;
            return true;
        }
        if (keys.size() >= maxCurveKeys)
            return false;
        keys.insert(at, PointValue<V>{time, value});
        return true;
    }
    // Removes the key of exactly that time; false when there is none.
    bool removeKeyPoint(float time)
    {
        const auto at = std::find_if(keys.begin(), keys.end(), [&](const PointValue<V>& k) { return k.time == time; });
        if (at == keys.end())
            return false;
        keys.erase(at);
        return true;
    }
    void clear() { keys.clear(); }
    size_t size() const { return keys.size(); }
    bool empty() const { return keys.empty(); }
    const PointValue<V>& operator[](size_t i) const { return keys[i]; }
    const std::vector<PointValue<V>>& points() const { return keys; }

    // The two keys around `time` and how far between them it lies (0 at `first`); allocates nothing. The curve
    // must not be empty.
    void bracket(float time, size_t& first, size_t& second, float& between) const
    {
        const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                            [](float t, const PointValue<V>& k) { return t < k.time; });
        second = size_t(after - keys.begin());
        first = second == 0 ? 0 : second - 1;
        if (second == keys.size())
            second = first;
        const float span = keys[second].time - keys[first].time;
        between = span > 0 ? std::clamp((time - keys[first].time) / span, 0.f, 1.f) : 0.f;
    }

    bool operator==(const SBezier&) const = default;

private:
    std::vector<PointValue<V>> keys; // sorted by time: only setKeyPoint adds
};

// What a particle system is, the one descriptor that the game draws from, the editor changes and a ".spr" file
// holds: an emitter's values, and the further emitters and limits that the game draws but the
// editor does not show (they are kept when the editor saves). Copies copy every field.
struct ParticleSystemDescriptor {
    // A system this one starts on its stage: `name` for `duration` seconds, `delay` seconds after this one starts
    // (a delay above 0 that is not shorter than this one's duration never comes). This one finishes after them.
    struct PSysPair {
        std::wstring name;
        float duration = 1, delay = 0;
        bool operator==(const PSysPair&) const = default;
    };
    // A particle material: each particle takes one of the system's materials at random.
    struct MatPair {
        std::wstring name;
        irr::video::SMaterial material; // filled through the material callback when the generator has one
        bool operator==(const MatPair& other) const { return name == other.name && !(material != other.material); }
    };

    uint32_t state = 0;                      // not used by the library; kept and saved
    SRandomRange<float> spawn{0, 1};         // seconds between two particles
    float spread = 180;                      // degrees around the stage's direction (180: every direction)
    SRandomRange<float> speed{0, 1};         // units per second, times the stage's scale
    SRandomRange<float> life{0, 1};          // seconds
    float furtherValue = 1;                  // not used by the library; kept and saved
    SBezier<SRandomRange<float>> sizeKeys;   // quad width over the particle's life
    SBezier<SRandomRange<irr::video::SColor>> colourKeys;
    std::vector<PSysPair> subSystems;
    std::vector<MatPair> materials;

    // Kept for the game, not shown by the editor.
    bool streaming = true;                   // false: no particles but the burst (the spawn values are unused)
    unsigned burst = 0;                      // particles at the first step
    float drag = 0;                          // per second: the speed falls by this fraction of itself
    irr::core::vector3df gravity;            // units per second per second, times the stage's scale
    std::wstring label;                      // the emitter's name in its file
    unsigned maxParticles = 0;               // the whole system; 0: the generator's per-system cap
    // Emitters that run beside this one, each with its own values (their own further emitters, sub-systems and
    // maximum are not used).
    std::vector<ParticleSystemDescriptor> emitters;

    bool operator==(const ParticleSystemDescriptor&) const = default;
};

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
    // The editor's step: as `advance`, but the particles are always drawn and `emitting` false only holds new ones
    // back. True when the system has finished: the handle is gone after the call.
    virtual bool update(float seconds, bool emitting) = 0;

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
    // The editor's load: the systems of one ".spr" file (the caller drops the file), `name` set to the first one the
    // file registered. Line errors are logged as for `loadDefinitions`; a file that cannot be read or registers no
    // system throws ParticleSystemError.
    virtual void load(irr::io::IReadFile* file, std::wstring& name) = 0;
    // Writes the named descriptor as a ".spr" file at `path` (UTF-8): to a temporary file beside it, renamed over
    // it, so a failed save leaves the old file. Throws ParticleSystemError for an unknown name or a failed write.
    virtual void save(const std::wstring& name, const std::string& path) const = 0;
    // The named descriptor, made fresh when missing and `create` is set; null otherwise. The pointer stays valid for
    // the generator's life. Running systems read their descriptor as it is at each step: a change shows at once.
    virtual ParticleSystemDescriptor* getOrCreate(const std::wstring& name, bool create) = 0;
    virtual ParticleSystemDescriptor* find(const std::wstring& name) = 0;
    // Visits every registered name in ascending order; answers the sum of the visits' answers.
    virtual int iterate(ParticleSystemIterator& visitor) const = 0;
    // The game is over: every system still running ends (its stage is dropped); definitions stay.
    virtual void endOfGame() = 0;
    virtual ParticleStatistics statistics() const = 0;
};

struct CreationParameters {
    irr::scene::ISceneManager* sceneManager = nullptr;
    unsigned maxParticlesPerSystem = 512; // a definition may ask for fewer
    unsigned maxParticles = 40000;        // all systems together
};

// One reference for the caller to drop (the generator's release is its last drop).
IParticleSystemGenerator* createParticleSystemGenerator(const CreationParameters& parameters);

} // namespace ps
