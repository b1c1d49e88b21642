// Our billboard: a camera-facing quad with a rotation angle in the view plane, a texture rectangle, and an option
// that draws it with the effects, after every other transparent node (coronas and system icons glow over what
// lies behind them, whatever their depth order).
#pragma once
#include <irrlicht/IBillboardSceneNode.h>
#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>
#include <irrlicht/rect.h>

#include "render/nodes/internal/node_user_settings.h"

namespace irr::scene {

class CBillboardBatch;

// The axes every billboard of one view shares: across and down the view plane, and the normal toward the camera.
struct BillboardAxes {
    core::vector3df across, down, normal;
    // For a camera at `eye` looking toward `target` with `up`.
    static BillboardAxes facing(const core::vector3df& eye, const core::vector3df& target, const core::vector3df& up);
};

// What one billboard's quad is built from, copied out of the node: the batch keeps one per billboard of a frame in a
// flat list, so that building the quads reads no node again.
struct BillboardQuad {
    core::vector3df at;                  // the absolute position
    f32 halfBottom, halfTop, halfHeight; // half the bottom width, the top width and the height
    f32 turnCos, turnSin;                // the rotation in the view plane
    bool turned;                         // a rotation angle other than 0
    core::rect<f32> coords;
    video::SColor topColour, bottomColour;

    // The corners for those axes: bottom right, top right, top left, bottom left.
    void corners(const BillboardAxes& axes, core::vector3df out[4]) const;
    // The four vertices in the corners' order, with the colours and the texture rectangle.
    void vertices(const BillboardAxes& axes, video::S3DVertex out[4]) const;
};

class CBillboardNode : public ExtendedNode<IBillboardSceneNode> {
public:
    // `parent` null: the scene root.
    CBillboardNode(ISceneNode* parent, ISceneManager* manager, s32 id, const core::vector3df& position,
                   const core::dimension2df& size, bool drawnWithEffects);

    void setSize(const core::dimension2df& size) override;
    void setSize(f32 height, f32 bottomEdgeWidth, f32 topEdgeWidth) override;
    const core::dimension2df& getSize() const override { return size; }
    void getSize(f32& height, f32& bottomEdgeWidth, f32& topEdgeWidth) const override;
    void setColor(const video::SColor& overall) override;
    void setColor(const video::SColor& top, const video::SColor& bottom) override;
    void getColor(video::SColor& top, video::SColor& bottom) const override;

    // Radians, turning the quad about the view direction.
    void setRotationAngle(f32 radians);
    f32 getRotationAngle() const { return angle; }
    bool isDrawnWithEffects() const { return withEffects; }
    // The part of texture layer 0 shown, in pixels of its image file (a texture halved to the pixel budget keeps
    // the file's measure); an empty rectangle shows the whole texture.
    void setTextureRect(const core::rect<s32>& pixels);
    const core::rect<f32>& getTextureCoords() const { return coords; }
    // The part shown in texture coordinates (0..1), left, top, right, bottom.
    void setTextureCoords(const core::rect<f32>& uv) { coords = uv; }
    // Drawn in one call with every billboard of its pass that names the same `shared`: the registry's material,
    // which the caller has copied into this billboard's material (only the pointer is kept, to compare). Null, or a
    // material the batch does not take (a shader type reads the node being drawn), draws it alone again.
    void setBatchMaterial(const video::SMaterial* shared);
    const video::SMaterial* getBatchMaterial() const { return batchMaterial; }

    void OnRegisterSceneNode() override;
    void render() override;
    ~CBillboardNode() override;
    const core::aabbox3df& getBoundingBox() const override { return box; }
    video::SMaterial& getMaterial(u32) override { return material; }
    u32 getMaterialCount() const override { return 1; }
    ESCENE_NODE_TYPE getType() const override { return ESNT_BILLBOARD; }

    // The four corners for a camera at `eye` looking toward `target` with `up`: bottom right, top right, top left,
    // bottom left.
    void corners(const core::vector3df& eye, const core::vector3df& target, const core::vector3df& up,
                 core::vector3df out[4]) const;
    void corners(const BillboardAxes& axes, core::vector3df out[4]) const;
    // The four vertices of the quad in the corners' order, with its colours and texture rectangle.
    void quad(const BillboardAxes& axes, video::S3DVertex out[4]) const;
    // What the quad is built from, as the billboard is now.
    BillboardQuad quadSource() const;

private:
    void fitBox();
    // Not wholly outside one of the active camera's view planes (true without a camera).
    bool mayReachIntoView() const;

    core::dimension2df size;
    f32 topWidth;
    f32 angle = 0;
    f32 turnCos = 1, turnSin = 0; // of the angle, worked out as it is set
    bool withEffects;
    core::rect<f32> coords{0, 0, 1, 1};
    video::SColor topColour{0xFFFFFFFF}, bottomColour{0xFFFFFFFF};
    core::aabbox3df box;
    const video::SMaterial* batchMaterial = nullptr;
    CBillboardBatch* batch = nullptr; // one reference while batched
    // Last: what each frame's registration reads of the node lies together before it.
    video::SMaterial material;
};

// Adds a billboard under `parent` (the scene root when null); the scene holds it, the caller gets no reference.
CBillboardNode* addBillboardNode(ISceneManager* manager, ISceneNode* parent, const core::dimension2df& size,
                                 const core::vector3df& position = {}, s32 id = -1, bool drawnWithEffects = false);

}
