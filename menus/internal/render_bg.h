// The main menu's starfield backdrop: a screen-filling textured quad drawn before the scene.
#pragma once
#include <irrlicht/ISceneNode.h>
#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>

class CRenderBG : public irr::scene::ISceneNode {
public:
    // Under the scene manager's root. With a texture the quad shows the image's top-left part that fits the
    // screen, stretched over the whole screen; a smaller image fills it whole.
    CRenderBG(irr::scene::ISceneManager* manager, irr::video::ITexture* texture);

    void OnRegisterSceneNode() override;
    // Draws the quad with a projection of its own (the quad's corners fill the screen) and identity view and world.
    void render() override;
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material; }
    irr::u32 getMaterialCount() const override { return 1; }

    irr::video::S3DVertex vertices[4];
    irr::u16 indices[4] = {0, 1, 2, 3};
    irr::video::SMaterial material;

private:
    irr::core::aabbox3df box{-1000, -1000, -1000, 1000, 1000, 1000};
};

// The texture co-ordinate range (u, v) for an image of `image` pixels on a `screen` of pixels: each the fraction
// of the screen the image covers, at most 1.
irr::core::vector2df backdropTextureRange(irr::core::dimension2du image, irr::core::dimension2du screen);
