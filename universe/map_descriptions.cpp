// The description types' own operations.
#include "universe/map_descriptions.h"

#include "universe/planet_types.h"

// Keeps a planet description's type index within the table and gives oddity descriptions their
// storage, an id and two keyed lists in a heap block that each description owns alone. Setters add
// a key or overwrite its value, and getters hand back the caller's fallback when the key is
// absent.
void Planet_Desc::setPlanetType(int index)
{
    // With 3 types in the table, 2 is kept, while 3 and -4 both become -1.
    planetType = index >= 0 && unsigned(index) < getPlanetTypeCount() ? index : -1;
}

struct Oddity_Desc::Lists {
    std::wstring id;
    NamedRegistry<float> floats;
    NamedRegistry<irr::core::vector3df> vectors;
};

Oddity_Desc::Oddity_Desc() : lists(new Lists) {}

Oddity_Desc::Oddity_Desc(const Oddity_Desc& other) : lists(new Lists(*other.lists)) {}

// Assigns into the block already held, so the pointer stays the same and self-assignment frees
// nothing.
Oddity_Desc& Oddity_Desc::operator=(const Oddity_Desc& other)
{
    *lists = *other.lists;
    return *this;
}

Oddity_Desc::~Oddity_Desc() { delete lists; }

const std::wstring& Oddity_Desc::id() const { return lists->id; }

void Oddity_Desc::setId(const std::wstring& id) { lists->id = id; }

void Oddity_Desc::setFloat(const std::wstring& key, float value) { lists->floats.getOrAdd(key).value = value; }

float Oddity_Desc::getFloat(const std::wstring& key, float fallback) const
{
    const int at = lists->floats.find(key);
    return at < 0 ? fallback : lists->floats[size_t(at)].value;
}

void Oddity_Desc::setVector(const std::wstring& key, const irr::core::vector3df& value)
{
    lists->vectors.getOrAdd(key).value = value;
}

irr::core::vector3df Oddity_Desc::getVector(const std::wstring& key, const irr::core::vector3df& fallback) const
{
    const int at = lists->vectors.find(key);
    return at < 0 ? fallback : lists->vectors[size_t(at)].value;
}

bool Oddity_Desc::hasFloat(const std::wstring& key) const { return lists->floats.find(key) >= 0; }

void Oddity_Desc::reset()
{
    lists->id.clear();
    clear();
}

void Oddity_Desc::clear()
{
    lists->floats.clear();
    lists->vectors.clear();
}
