// Star graphics: the sphere in the star's colour, its light while the camera is near, a corona billboard while it is
// not far, and a small distant icon in its place when it is. Four detail levels swap the sphere for coarser ones,
// the nearer two in the animated material, the farther two in the static one.
#pragma once
#include <memory>

#include "render/objects/internal/gfx_mesh.h"

namespace irr::scene {
class ILightSceneNode;
class CBillboardNode;
}
namespace irr::video {
class SMaterial;
}

class starNode : public gfxMesh {
public:
    // Under the render lock. `colour` is 0xAARRGGBB; `brightness` scales the light's reach.
    static starNode* create(generic_object* star, irr::scene::IAnimatedMesh* mesh, unsigned colour, float brightness);

    bool update() override;
    // A star is always placed: one per system, and its light and corona are its own.
    bool updateUnseen() override { return update(); }
    void placeUnseen() override {}
    float drawReach() override { return 0.f; }
    void remove(bool silent) override;

    irr::scene::CBillboardNode* getCorona() const { return corona; }
    irr::scene::CBillboardNode* getDistantIcon() const { return distantIcon; }
    irr::scene::ILightSceneNode* getLight() const { return light; }

protected:
    ~starNode() override;

private:
    starNode(generic_object* star, irr::scene::IMeshSceneNode* node, irr::scene::IAnimatedMesh* mesh, unsigned colour);
    void build(float brightness);
    irr::scene::CBillboardNode* addBillboard(const wchar_t* material, bool withEffects) const;
    void addDetailLevels();
    // Where the star is now: extrapolated by its mover, or its own place; `moved` when the node had to follow.
    irr::core::vector3df placeStar(bool& moved);
    void showByDistance(float q, bool moved);
    void dropNodes();
    void explode();
    void addFlash() const;

    irr::scene::ILightSceneNode* light = nullptr;
    irr::scene::CBillboardNode* distantIcon = nullptr;
    irr::scene::CBillboardNode* corona = nullptr;
    std::unique_ptr<irr::video::SMaterial> animatedMaterial;
    std::unique_ptr<irr::video::SMaterial> staticMaterial;
    unsigned colour;
};
