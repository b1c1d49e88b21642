// The scene node of a render group: draws nothing, and while its box is outside the view none of its children
// register for drawing either, so a culled system costs one test however many objects it holds.
#pragma once
#include <irrlicht/ISceneNode.h>

#include "render/nodes/node_user_settings.h"

class SystemCullingNode : public irr::scene::ExtendedNode<irr::scene::ISceneNode> {
public:
    // Made under `parent` (the scene root when null) at the origin; culls by box and frustum sphere.
    SystemCullingNode(irr::scene::ISceneManager* manager, irr::scene::ISceneNode* parent);

    void OnRegisterSceneNode() override;
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    // The box around the node's origin, radius r in each direction.
    void setRadius(float r) { box = irr::core::aabbox3df(-r, -r, -r, r, r, r); }

private:
    irr::core::aabbox3df box{-1, -1, -1, 1, 1, 1};
};
