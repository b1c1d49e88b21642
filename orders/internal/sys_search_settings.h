// The script value type `SysSearchSettings` and the search request it hands to the search thread.
#pragma once
#include <irrlicht/vector3d.h>

#include <atomic>
#include <utility>
#include <vector>

namespace AngelScript {
class asIScriptFunction;
class asIScriptObject;
}
class empire;
class solarSystem;
class ScriptString;
struct SysSearchRequest;

// What a search calls for each system: a script function or a method of a script object.
struct SysSearchHook {
    AngelScript::asIScriptObject* object = nullptr;     // one reference while set
    AngelScript::asIScriptFunction* function = nullptr; // one reference while set
    bool statsOnly = false; // true: (settings, stats); false: (system, settings, stats)
};

// A script's description of a search and the handle of its last one. Used on the script's own thread; the search
// thread only ever sees the copy its request carries, so destroying or changing the settings never waits for it.
class SysSearchSettings {
public:
    SysSearchSettings() : state(new State) {}
    ~SysSearchSettings();
    // The search itself is not copied: the copy has none.
    SysSearchSettings(const SysSearchSettings& other);
    SysSearchSettings& operator=(const SysSearchSettings& other);

    // Values 0 to 3; a higher index raises a script exception and refers to value 0.
    float& value(unsigned index);
    void clearValues();

    // The named function in "module::function" (or a bare name in the calling script's module), with or without
    // the system argument. None found leaves no callback: a search then finishes at once without a result.
    void setCallbackFunction(const ScriptString& name);
    // The object's "call" method; an object whose class has none is logged and changes nothing.
    void setCallbackObject(AngelScript::asIScriptObject* object);
    const SysSearchHook& callback() const { return state->callback; }

    void addEmpire(const empire* e, unsigned value);
    // The entry's empire (and its value in `valueOut`), or null past the end with `valueOut` untouched.
    empire* getEmpire(unsigned index, unsigned* valueOut) const;
    unsigned empireCount() const { return unsigned(state->empires.size()); }
    void clearEmpires() { state->empires.clear(); }

    // With a search position, scores are divided by the distance (per 1000 units) from it.
    void setSearchPos(const irr::core::vector3df& at);
    void resetSearchPos() { state->useSearchPos = false; }
    bool usesSearchPos() const { return state->useSearchPos; }
    const irr::core::vector3df& searchPos() const { return state->searchPos; }

    // A system that is never scored (no reference held); null for none.
    void setAvoidSystem(const solarSystem* system) { state->avoid = system; }
    const solarSystem* avoidSystem() const { return state->avoid; }

    // Cancels the last search and starts a new one over a copy of these settings.
    void findBestSystem();
    // The winner of the last search with a reference added, once it has finished; else null.
    solarSystem* getBestSystem() const;
    bool searchFinished() const;

private:
    struct State {
        SysSearchHook callback;
        SysSearchRequest* search = nullptr; // the settings' count on it
        const solarSystem* avoid = nullptr;
        bool useSearchPos = false;
        irr::core::vector3df searchPos;
        std::vector<std::pair<empire*, unsigned>> empires;
        float values[4] = {0, 0, 0, 0};
    };
    void copyFrom(const State& other);
    void setCallback(const SysSearchHook& next);
    void abandonSearch();

    // The script engine keeps value types at 4-byte boundaries only: everything lives on the heap, behind a
    // pointer the compiler reads as 4-byte aligned.
    State* state __attribute__((packed, aligned(4)));
};
static_assert(alignof(SysSearchSettings) <= 4, "a script value type must be safe at any 4-byte boundary");

// One search: made by findBestSystem with one count for the settings and one for whoever runs the pass. Both
// flags are set by one side and read by the other; the result is written by the pass alone and read only after
// `finished`.
struct SysSearchRequest {
    explicit SysSearchRequest(const SysSearchSettings& from) : settings(from) {}
    ~SysSearchRequest();

    // The pass's own copy: the callback gets it, and it outlives the script's settings if need be.
    SysSearchSettings settings;
    std::atomic<int> refs{2};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    solarSystem* best = nullptr; // one reference
    float bestScore = 0;

    // Keeps a better score (and its system) than the best so far.
    void offer(solarSystem* system, float score);
    // Marks the result valid for the settings.
    void finish() { finished.store(true, std::memory_order_release); }
};

// Drops one count, deleting the request with the last.
void dropSearchRequest(SysSearchRequest* request);
