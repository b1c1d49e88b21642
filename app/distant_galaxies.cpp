// The distant-galaxy backdrop.
#include "app/internal/distant_galaxies.h"

#include <irrlicht/irrlicht.h>

#include <cmath>

#include "app/config_settings.h"
#include "foundation/random.h"

namespace {

constexpr int galaxyCount = 250;
constexpr float twoPi = 6.28318530718f;

// Reddish, bluish or whitish, always pale.
irr::video::SColor galaxyColour()
{
    // Of the five kinds, 0 and 1 come out reddish, 2 and 3 bluish, and 4 whitish with its three
    // channels dimmed equally.
    const int kind = rand15() % 5;
    if (kind == 4) {
        const int d = rand15() % 50;
        return {255, unsigned(255 - d), unsigned(255 - d), unsigned(255 - d)};
    }
    const int d = rand15() % 100 + 20;
    if (kind < 2)
        return {255, 255, unsigned(255 - d), unsigned(255 - d)};
    return {255, unsigned(255 - d), unsigned(255 - d), 255};
}

void addGalaxy(irr::scene::ISceneManager* scene, irr::scene::ISceneNode* backdrop)
{
    // The square root favours the outer distances: a draw of 0.25 becomes 0.5, which puts the
    // galaxy at 25,500,000 instead of 13,250,000.
    const float r = std::sqrt(randomf(1.f)) * 49000000.f + 1000000.f;
    const float a = randomf(twoPi);
    const float b = randomf(twoPi) - twoPi / 2;
    const irr::video::SColor colour = galaxyColour();
    const irr::core::dimension2df size(randomf(450000.f) + 150000.f, randomf(450000.f) + 150000.f);
    const irr::core::vector3df at(std::cos(a) * std::cos(b) * r, std::sin(b) * r, std::sin(a) * std::cos(b) * r);
    irr::scene::IBillboardSceneNode* galaxy = scene->addBillboardSceneNode(backdrop, size, at, -1, colour, colour);
    // Until the graphics resources name a "dist_glx_" picture, a galaxy is a pale patch of its colour.
    irr::video::SMaterial& material = galaxy->getMaterial(0);
    material.Lighting = false;
    // Additive blending adds the galaxy's colour to what lies behind it, so black parts of a
    // picture leave no trace.
    material.MaterialType = irr::video::EMT_TRANSPARENT_ADD_COLOR;
    material.DiffuseColor = colour;
}

} // namespace

irr::scene::ISceneNode* createDistantGalaxies(irr::scene::ISceneManager* scene)
{
    if (!configSettings.bDisplayBackground || !scene)
        return nullptr;
    // The scene owns this node; it groups the galaxies so that the frame loop can walk its
    // children and draw just those in front of the camera.
    irr::scene::ISceneNode* backdrop = scene->addEmptySceneNode(nullptr, -1);
    for (int i = 0; i < galaxyCount; ++i)
        addGalaxy(scene, backdrop);
    return backdrop;
}
