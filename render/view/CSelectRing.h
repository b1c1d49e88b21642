// The flat square ring under a selected object's node, also a render group's plane disc: four vertices in the
// parent's x-z plane, drawn as two triangles with one material. As a plane disc it carries the system's render
// state, which the plane shader reads while it is drawn; a disc drawn by a plane shader with a batched form joins the
// scene's plane disc batch instead of drawing itself.
#pragma once
#include <irrlicht/ISceneNode.h>
#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>

#include "render/nodes/internal/node_user_settings.h"

namespace irr::scene {

class CPlaneDiscBatch;

class CSelectRing : public ExtendedNode<ISceneNode> {
public:
    // A child of `parent` (id -1), of half-size `halfSize` in the parent's units and colour `colour` (ARGB). The
    // creator owns the first reference; the parent holds its own.
    CSelectRing(ISceneNode* parent, f32 halfSize, u32 colour);
    ~CSelectRing() override;
    // New corners and box; the material and the place stay. Callers then update the absolute position.
    void setSize(f32 halfSize, u32 colour);

    void OnRegisterSceneNode() override;
    void render() override;
    const core::aabbox3df& getBoundingBox() const override { return box; }
    video::SMaterial& getMaterial(u32) override { return material; }
    u32 getMaterialCount() const override { return 1; }

    const video::S3DVertex& vertex(u32 i) const { return vertices[i]; }
    // Whether the disc may join the batch (it may by default); off, it always draws itself.
    void setBatchable(bool may) { batchable = may; }

private:
    bool joinsBatch();

    video::S3DVertex vertices[4];
    video::SMaterial material;
    core::aabbox3df box;
    bool batchable = true;
    CPlaneDiscBatch* batch = nullptr; // one reference once it has joined
};

} // namespace irr::scene
