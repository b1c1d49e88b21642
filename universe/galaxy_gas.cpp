// The galaxy's gas sprites.
#include "universe/galaxy_gas.h"

#include "app/config_settings.h"
#include "universe/graphics_link.h"

namespace {
std::vector<GalaxyGasSprite> sprites;
}

void createGalaxyGasSprite(const std::wstring& material, float size, const irr::core::vector3df& position,
                           unsigned colour, float fadeDistance)
{
    // Recorded even with gas switched off, so save files and joining clients still get the sprite.
    sprites.push_back({material, size, fadeDistance, colour, position});
    if (configSettings.bDisplayGas)
        graphicsLink->showGasSprite(sprites.back());
}

void clearGalaxyGasSprites() { sprites.clear(); }

// Returns the live list itself: a later create or clear can invalidate references and iterators
// into it.
const std::vector<GalaxyGasSprite>& galaxyGasSprites() { return sprites; }
