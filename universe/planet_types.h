// Planet types and planet conditions: the records of "Game Data/PlanetTypes.xml", their registries and lookups.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace AngelScript {
class asIScriptFunction;
}
namespace irr::video {
class SMaterial;
}
class ModelRef;

// A named trait of a planet (script type `PlanetCondition`): its tags decide which planet types may have it, its
// hooks adjust the structures the subsystem factory evaluates for a planet that has it.
class planetCondition {
public:
    // One "hook" element: the evaluation-mode and text forms of one script function (each null when absent) and
    // the float arguments from "arg0", "arg1" ...
    struct Hook {
        AngelScript::asIScriptFunction* byMode = nullptr;
        AngelScript::asIScriptFunction* byName = nullptr;
        std::vector<float> arguments;
    };

    bool hasTag(const std::wstring& tag) const;

    std::set<const std::wstring*> tags; // interned texts
    std::vector<Hook> hooks;
    std::wstring id;
    std::wstring description; // after locale processing
    bool constructed = false;
    bool positive = false;
};

// A physical planet type (script type `PlanetType`): look, atmosphere, and the conditions its tags admit.
class PlanetPhysicalType {
public:
    bool hasTag(const std::wstring& tag) const;

    const irr::video::SMaterial* lowMaterial = nullptr;    // far detail level
    const irr::video::SMaterial* emptyMaterial = nullptr;  // an uncolonised planet
    const irr::video::SMaterial* colonyMaterial = nullptr; // a colonised planet
    std::set<const std::wstring*> tags;                    // interned "condition_tags"
    // Conditions whose every tag is among this type's, in registry order at the time the type's tags were read.
    std::vector<planetCondition*> positiveConditions, negativeConditions, allConditions;
    const ModelRef* model = nullptr;
    bool atmosphereVisible = true;
    bool constructed = false;
    const std::wstring* name = nullptr; // interned
};

// Reads the file (a file that cannot be opened loads nothing and reports nothing); problems are logged and loading
// goes on. Both tables are sorted when it returns, so that lookups from several threads only read. Loader thread
// or main thread, while no planet exists.
void loadPlanetTypes(const std::string& path);
// Destroys every type and condition and clears the atmosphere list (session teardown, after the galaxy is gone).
void unloadPlanetTypes();

// The index of the type in the table sorted by name (its id), or -1.
int findPlanetPhysicalType(const std::wstring& name);
unsigned getPlanetTypeCount();
// Null for an index >= count.
const PlanetPhysicalType* getPlanetType(unsigned index);
// A type by name, or null.
const PlanetPhysicalType* findPlanetTypeByName(const std::wstring& name);

// A type drawn uniformly at random (a random index when `excludeConstructed` is false; otherwise drawn again while
// the type is constructed, at most a bounded number of times, then the first non-constructed one). An empty table
// and a table whose types are all constructed each log once per load and yield a fallback: the placeholder type
// (named "Unknown") or any constructed type. Never null.
const PlanetPhysicalType* drawPlanetType(bool excludeConstructed);
// The type planets get when the table holds none.
const PlanetPhysicalType* placeholderPlanetType();

unsigned getPlanetConditionCount();
// In the registry's order (by id); null for an index >= count.
const planetCondition* getPlanetCondition(unsigned index);
const planetCondition* findPlanetCondition(const std::wstring& id);

// The atmosphere materials by name, in file order: planet graphics pick one at random.
const std::vector<std::wstring>& getAtmosphereMaterials();
