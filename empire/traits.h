// Racial traits: what an empire's trait map points at, and the registry of the traits the game data defines.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

class empire;

// One trait. Empires keep raw pointers to registered traits, so the registry outlives every empire that uses it.
class ITrait {
public:
    virtual ~ITrait() = default;

    // True when `tags` holds exactly that text (case included).
    bool hasTag(const std::wstring& tag) const;

    std::wstring id;                // unique among the registered traits
    std::vector<std::wstring> tags; // its category's id first, then its own tags in file order
};

// The registered traits by id. Filled and emptied while no game runs (session start and teardown); read without a
// lock while the game runs.
std::map<std::wstring, std::unique_ptr<ITrait>>& traitsById();
// The trait of that id, or null.
ITrait* findTrait(const std::wstring& id);
// Deletes every registered trait; no empire may point at one afterwards.
void clearTraits();
