// The description types' own operations.
#include "universe/map_descriptions.h"

#include "universe/planet_types.h"

void Planet_Desc::setPlanetType(int index)
{
    planetType = index >= 0 && unsigned(index) < getPlanetTypeCount() ? index : -1;
}

float Oddity_Desc::getFloat(const std::wstring& key, float fallback) const
{
    const int at = floats.find(key);
    return at < 0 ? fallback : floats[size_t(at)].value;
}

irr::core::vector3df Oddity_Desc::getVector(const std::wstring& key, const irr::core::vector3df& fallback) const
{
    const int at = vectors.find(key);
    return at < 0 ? fallback : vectors[size_t(at)].value;
}

void Oddity_Desc::reset()
{
    id.clear();
    clear();
}

void Oddity_Desc::clear()
{
    floats.clear();
    vectors.clear();
}
