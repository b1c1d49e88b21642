// The main menu's starfield backdrop.
#include "menus/internal/render_bg.h"

#include <irrlicht/ISceneManager.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>

using namespace irr;

// Draws a texture over the whole screen as one quad whose place does not depend on the camera. The
// constructor fixes the material, corners and texture range, the scene manager registers the node
// when it is visible, and render supplies its own matrices. The range is image size over screen
// size, at most 1: an image 1024 wide on a screen 2048 wide gives 0.5, and a screen side of 0
// gives 1.
core::vector2df backdropTextureRange(core::dimension2du image, core::dimension2du screen)
{
    const float u = screen.Width ? std::min(float(image.Width) / float(screen.Width), 1.f) : 1.f;
    const float v = screen.Height ? std::min(float(image.Height) / float(screen.Height), 1.f) : 1.f;
    return {u, v};
}

CRenderBG::CRenderBG(scene::ISceneManager* manager, video::ITexture* texture)
    : ISceneNode(manager->getRootSceneNode(), manager, -1)
{
    // The quad ignores the camera, so culling against the camera's view could wrongly drop it.
    setAutomaticCulling(scene::EAC_OFF);
    material.setTexture(0, texture);
    material.MaterialType = video::EMT_SOLID;
    material.AmbientColor = material.DiffuseColor = material.SpecularColor = video::SColor(255, 255, 255, 255);
    material.EmissiveColor = video::SColor(0, 0, 0, 0);
    material.Lighting = false;
    // Without depth writes, the backdrop cannot hide what is drawn after it.
    material.ZWriteEnable = false;
    material.BackfaceCulling = false;
    if (!texture)
        return;
    const core::vector2df range =
        backdropTextureRange(texture->getOriginalSize(), manager->getVideoDriver()->getScreenSize());
    const video::SColor white(255, 255, 255, 255);
    vertices[0] = video::S3DVertex(-0.5f, 0.5f, 1, 0, 0, 0, white, 0, 0);
    vertices[1] = video::S3DVertex(0.5f, 0.5f, 1, 0, 0, 0, white, range.X, 0);
    vertices[2] = video::S3DVertex(-0.5f, -0.5f, 1, 0, 0, 0, white, 0, range.Y);
    vertices[3] = video::S3DVertex(0.5f, -0.5f, 1, 0, 0, 0, white, range.X, range.Y);
}

void CRenderBG::OnRegisterSceneNode()
{
    if (IsVisible)
        SceneManager->registerNodeForRendering(this);
    ISceneNode::OnRegisterSceneNode();
}

void CRenderBG::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setMaterial(material);
    // This constructor leaves the matrix unset, so all sixteen entries are cleared before five are
    // filled in.
    core::matrix4 projection(core::matrix4::EM4CONST_NOTHING);
    for (int i = 0; i < 16; ++i)
        projection[i] = 0;
    // The corners at 0.5 are doubled to 1, the screen's edge. Depth 1 becomes 0.25 + 0.5 = 0.75,
    // and w stays 1, so there is no perspective.
    projection[0] = 2;
    projection[5] = 2;
    projection[10] = 0.25f;
    projection[14] = 0.5f;
    projection[15] = 1;
    driver->setTransform(video::ETS_PROJECTION, projection);
    driver->setTransform(video::ETS_VIEW, core::IdentityMatrix);
    driver->setTransform(video::ETS_WORLD, core::IdentityMatrix);
    driver->drawVertexPrimitiveList(vertices, 4, indices, 2, video::EVT_STANDARD, scene::EPT_TRIANGLE_STRIP,
                                    video::EIT_16BIT);
}
