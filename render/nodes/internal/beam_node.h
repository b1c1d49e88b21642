// Our beam: a camera-facing band from a start to an end point in the node's space, in one colour, drawn with its
// first material and, while switched on, a core of half its width with its second.
#pragma once
#include <irrlicht/ISceneNode.h>
#include <irrlicht/SMaterial.h>

#include "render/nodes/internal/node_user_settings.h"

namespace irr::scene {

class CBeamNode : public ExtendedNode<ISceneNode> {
public:
    CBeamNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& start,
              const core::vector3df& end, f32 width);

    void setStart(const core::vector3df& at);
    void setEnd(const core::vector3df& at);
    const core::vector3df& getStart() const { return start; }
    const core::vector3df& getEnd() const { return end; }
    void setWidth(f32 w);
    f32 getWidth() const { return width; }
    void setColor(const video::SColor& c) { colour = c; }
    video::SColor getColor() const { return colour; }
    // The core drawn with material 1; off, only material 0 is drawn.
    void setSecondLayer(bool on) { secondLayer = on; }
    bool hasSecondLayer() const { return secondLayer; }

    // The band's four corners in world space for a camera at `eye`: start side then end side.
    void corners(const core::vector3df& eye, f32 bandWidth, core::vector3df out[4]) const;

    void OnRegisterSceneNode() override;
    void render() override;
    const core::aabbox3df& getBoundingBox() const override { return box; }
    video::SMaterial& getMaterial(u32 i) override { return materials[i < 2 ? i : 0]; }
    u32 getMaterialCount() const override { return secondLayer ? 2 : 1; }

private:
    void fitBox();
    void drawBand(const core::vector3df& eye, f32 bandWidth, const video::SMaterial& material) const;

    core::vector3df start, end;
    f32 width;
    video::SColor colour{0xFFFFFFFF};
    bool secondLayer = true;
    video::SMaterial materials[2];
    core::aabbox3df box;
};

// Adds a beam under `parent` (the scene root when null); the scene holds it, the caller gets no reference.
CBeamNode* addBeamNode(ISceneManager* manager, ISceneNode* parent, const core::vector3df& start,
                       const core::vector3df& end, s32 id, f32 width);

}
