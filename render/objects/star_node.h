// Star graphics: the sphere in the star's colour, its light while the camera is near, a corona billboard while it is
// not far, and a small distant icon in its place when it is.
#pragma once
#include <memory>

#include "render/objects/gfx_mesh.h"

namespace irr::scene {
class ILightSceneNode;
class IBillboardSceneNode;
}
namespace irr::video {
class SMaterial;
}

class starNode : public gfxMesh {
public:
    // Under the render lock. `colour` is 0xAARRGGBB; `brightness` scales the light's reach.
    static starNode* create(generic_object* star, irr::scene::IAnimatedMesh* mesh, unsigned colour, float brightness);

    bool update() override;
    void remove(bool silent) override;

    unsigned getColour() const { return colour; }
    irr::scene::IBillboardSceneNode* getCorona() const { return corona; }
    irr::scene::IBillboardSceneNode* getDistantIcon() const { return distantIcon; }
    irr::scene::ILightSceneNode* getLight() const { return light; }

protected:
    ~starNode() override;

private:
    starNode(generic_object* star, irr::scene::IMeshSceneNode* node, irr::scene::IAnimatedMesh* mesh, unsigned colour);
    void build(float brightness);
    irr::scene::IBillboardSceneNode* addBillboard(const wchar_t* material) const;
    void dropNodes();

    irr::scene::ILightSceneNode* light = nullptr;
    irr::scene::IBillboardSceneNode* distantIcon = nullptr;
    irr::scene::IBillboardSceneNode* corona = nullptr;
    std::unique_ptr<irr::video::SMaterial> staticMaterial;
    unsigned colour;
};
