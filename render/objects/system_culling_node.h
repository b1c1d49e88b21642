// The scene node of a render group: draws nothing, and while its box is outside the view none of its children are
// animated or registered for drawing either, so a culled system costs one test however many objects it holds. It
// may hold tens of thousands of children (deep space in a large galaxy) and ships move in and out every frame: it
// knows where each child stands in its list, so that letting one go is no search. Most of them are hidden (far ships show an icon
// instead of their mesh): the frame walks only a packed list of the shown ones (and of engine nodes, which do not say
// when they hide), animating each just before it registers.
#pragma once
#include <irrlicht/ISceneNode.h>

#include <unordered_map>
#include <vector>

#include "render/nodes/internal/node_user_settings.h"

class SystemCullingNode : public irr::scene::ExtendedNode<irr::scene::ISceneNode> {
public:
    // Made under `parent` (the scene root when null) at the origin; culls by box and frustum sphere.
    SystemCullingNode(irr::scene::ISceneManager* manager, irr::scene::ISceneNode* parent);

    void OnAnimate(irr::u32 timeMs) override;
    void OnRegisterSceneNode() override;
    void render() override {}
    const irr::core::aabbox3df& getBoundingBox() const override { return box; }
    // The box around the node's origin, radius r in each direction.
    void setRadius(float r) { box = irr::core::aabbox3df(-r, -r, -r, r, r, r); }
    // A system's node: the radius of the system, whose children's reach (see systemReachInView) is also tested
    // against the view's side planes before they are walked. The engine's own test compares the box with the bounds
    // of the whole view, which from above a galaxy take in most of it. Negative: no such test.
    void setSystemRadius(float r) { systemRadius = r; }

    // As the scene engine's own, with each child's place in the list kept beside it.
    void addChild(irr::scene::ISceneNode* child) override;
    bool removeChild(irr::scene::ISceneNode* child) override;
    void removeAll() override;
    void childVisibilityChanged(irr::scene::ISceneNode* child, bool shown) override;
    // The children the frame walks, in no order.
    const std::vector<irr::scene::ISceneNode*>& walkedChildren() const { return walked; }

private:
    struct Place {
        irr::scene::ISceneNodeList::Iterator at;
        size_t walkedAt = notWalked;
    };
    static constexpr size_t notWalked = ~size_t(0);
    void walk(irr::scene::ISceneNode* child, Place& place);
    void stopWalking(Place& place);

    irr::core::aabbox3df box{-1, -1, -1, 1, 1, 1};
    float systemRadius = -1.f;
    irr::u32 animationTime = 0;   // of this frame's animation step
    bool childrenAnimated = true; // since that step
    std::unordered_map<irr::scene::ISceneNode*, Place> places;
    std::vector<irr::scene::ISceneNode*> walked;
    std::vector<Place*> walkedPlaces; // beside `walked`: the map's entries stay where they are while they live
};
