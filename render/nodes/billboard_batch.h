// Billboards drawn together: the thousands of far-object icons of a large galaxy cost one draw call per material
// instead of one scene node render each.
#pragma once
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ISceneNode.h>
#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>

#include <span>
#include <vector>

#include "render/nodes/billboard_node.h"

namespace irr::scene {

// One per scene and render pass, under the scene's root. Billboards that join it hand themselves over as the scene
// registers them (after their own culling test); the batch registers itself once with the first of a frame and
// draws them last in its pass: one call per shared material (up to 16,384 quads each), each material's quads from
// the farthest to the nearest, as the scene would have sorted them one by one, and the materials in the order of
// their farthest billboards (galaxy-wide gas behind the icons). What each quad is built from is copied as the
// billboard joins, into one flat list: the sort and the vertex fill read no node. Its buffers grow to the largest
// frame seen and are kept. Main thread only.
class CBillboardBatch : public ISceneNode {
public:
    // `pass`: ESNRP_TRANSPARENT or ESNRP_TRANSPARENT_EFFECT.
    CBillboardBatch(ISceneManager* manager, E_SCENE_NODE_RENDER_PASS pass);

    // The billboard is drawn this frame with the others that name the same `shared` material, all with the
    // material of the first of them (its own copy: `shared` is only compared, never read). Called from the
    // billboard's registration.
    void collect(CBillboardNode* billboard, const video::SMaterial* shared);
    // The billboards collected since the last drawing.
    u32 collectedCount() const { return u32(items.size()); }
    // The billboards and draw calls of the last drawing.
    u32 lastDrawnCount() const { return drawnBillboards; }
    u32 lastCallCount() const { return drawCalls; }
    // The vertices of the last draw call, four per quad in drawing order.
    std::span<const video::S3DVertex> lastCallVertices() const
    {
        return {vertices.data(), size_t(lastCallQuads) * 4};
    }

    void OnRegisterSceneNode() override {} // registered by its first billboard of a frame
    void render() override;
    const core::aabbox3df& getBoundingBox() const override { return box; }

    // Whether billboards with this material may join: the engine's fixed-function transparent types, which read
    // nothing of the node they draw (a shader type may read the node's render state).
    static bool accepts(const video::SMaterial& material);

private:
    // One per billboard of the frame, in the order they joined.
    struct Entry {
        BillboardQuad quad;
        u32 group;
    };
    // What the depth sort moves: the key (farther first) and the entry.
    struct Item {
        u32 key;
        u32 entry;
    };
    void sortFarthestFirst();
    void orderGroups();
    void drawGroup(const BillboardAxes& axes, u32 group);
    void flushQuads(const video::SMaterial& material, u32 quads);

    E_SCENE_NODE_RENDER_PASS pass;
    core::aabbox3df box{0, 0, 0, 0, 0, 0};
    core::vector3df eye; // the camera's place, taken as the frame's first billboard joins
    std::vector<Entry> entries;
    std::vector<Item> items;
    std::vector<Item> sorted; // the sort's second buffer
    struct Group {
        const video::SMaterial* key;
        CBillboardNode* first; // whose material the group is drawn with
        f32 farthest;          // the depth of its farthest billboard
    };
    std::vector<Group> groups; // this frame's shared materials, in order of first use
    std::vector<u32> groupOrder; // farthest first
    u32 lastGroup = 0;
    std::vector<video::S3DVertex> vertices;
    std::vector<u16> indices; // the same two triangles per quad, for the largest call
    u32 drawnBillboards = 0;
    u32 drawCalls = 0;
    u32 lastCallQuads = 0;
};

// The batch of `manager` for that pass, made under the scene's root on first use (a cleared scene gets a new one).
CBillboardBatch* billboardBatch(ISceneManager* manager, E_SCENE_NODE_RENDER_PASS pass);

}
