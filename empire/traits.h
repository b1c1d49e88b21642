// Racial traits: the registry of the traits "Game Data/traits.xml" defines, their categories, and the traits'
// script hooks.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "empire/alter_hook.h"

namespace AngelScript {
class asIScriptFunction;
}
namespace irr::io {
template <class char_type, class super_class>
class IIrrXMLReader;
}
namespace irr {
class IReferenceCounted;
}
class empire;

// One trait. Empires keep raw pointers to registered traits, so the registry outlives every empire that uses it.
// Texts in the lists are compared exactly, case included.
class ITrait {
public:
    virtual ~ITrait() = default;

    bool hasTag(const std::wstring& tag) const;
    bool conflictsWith(const ITrait& other) const { return conflictsWith(other.id); }
    bool conflictsWith(const std::wstring& otherId) const;
    bool requiresTrait(const ITrait& other) const { return requiresTrait(other.id); }
    bool requiresTrait(const std::wstring& otherId) const;

    // What happens when an empire gains, loses or keeps the trait (a plain trait: nothing).
    virtual void onApply(empire& e) {}
    virtual void onRemove(empire& e) {}
    virtual void onTick(empire& e, float seconds) {}

    std::wstring id;                        // unique among the registered traits
    std::wstring name, flavor, description; // translated
    std::vector<std::wstring> tags;         // its category's id ("non_player" outside every category), then its own
    std::vector<std::wstring> conflicts;    // ids of traits it cannot go with
    std::vector<std::wstring> requiredTraits;
    std::vector<EvaluatedAlterHook> alterHooks; // adjust the subsystems the empire builds
};

// A trait whose hooks are server script functions: "void f(Empire@, float...)" on apply and remove, and
// "void f(Empire@, float seconds, float...)" every update, each with the arguments its file gives.
class ScriptTrait : public ITrait {
public:
    void onApply(empire& e) override;
    void onRemove(empire& e) override;
    void onTick(empire& e, float seconds) override;

    int cost = 0; // setup points
    AngelScript::asIScriptFunction* applyFunction = nullptr; // null: no hook
    AngelScript::asIScriptFunction* tickFunction = nullptr;
    AngelScript::asIScriptFunction* removeFunction = nullptr;
    std::vector<float> applyArgs, tickArgs, removeArgs;
};

// A group of traits for the new-game screens.
struct TraitCategory {
    std::wstring id, name, description; // name and description translated
    std::vector<ITrait*> traits;        // in file order; owned by the registry
};

// The registry is filled and emptied while no game runs (session start and teardown, the new-game screens) and
// read without a lock in between.
std::map<std::wstring, std::unique_ptr<ITrait>>& traitsById();
std::vector<std::unique_ptr<TraitCategory>>& traitCategories();
// The trait of that id, or null.
ITrait* findTrait(const std::wstring& id);
// Deletes every trait and category; no empire may point at one afterwards.
void clearTraits();

// Adds the traits and categories of a traits file. A second trait with an id already registered is refused (logged)
// with everything that belongs to it. Hooks are looked up in the server engine; without one, no hook is loaded.
void loadTraits(irr::io::IIrrXMLReader<wchar_t, irr::IReferenceCounted>& xml);
// The same from a file (narrow path); a missing file adds nothing.
void loadTraitsFile(const std::string& path);
