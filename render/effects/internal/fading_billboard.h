// The billboard of a galaxy gas sprite: invisible near the camera, fading in with distance, and fading out where
// the mouse cursor points at it.
#pragma once
#include <irrlicht/SColor.h>

#include "render/effects/gfx_effect_list.h"

struct GalaxyGasSprite;
namespace irr::scene {
class ISceneManager;
class CBillboardNode;
}

class gfx_fading_bboard final : public gfx_base {
public:
    // Under the render lock: the billboard under the scene root, drawn with the sprite's material.
    gfx_fading_bboard(irr::scene::ISceneManager* scene, const GalaxyGasSprite& sprite);
    ~gfx_fading_bboard() override; // the billboard leaves the scene
    // Never finishes: the sprite stays until the effects are cleared.
    bool update(float step) override;

    // The opacity (0 to 255) at camera distance `d` with the cursor `pixels` away from the sprite's place on the
    // screen, for a sprite `width` wide; `cursorFading` as the sprite has it.
    static unsigned alphaAt(unsigned fullAlpha, float fadeDistance, bool cursorFading, float d, float pixels,
                            float width);

private:
    irr::scene::CBillboardNode* node; // one reference of ours
    irr::video::SColor colour;
    float fadeDistance;
    bool cursorFading;
};

// Any thread that builds the galaxy: shows the sprite (under the render lock; nothing without a scene).
void showGasSpriteBillboard(const GalaxyGasSprite& sprite);
