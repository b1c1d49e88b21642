// The billboard batch: collected at registration, sorted by depth, drawn per material in large calls.
#include "render/nodes/billboard_batch.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <array>
#include <bit>

#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/node_user_settings.h"
#include "render/nodes/internal/quad_indices.h"

namespace irr::scene {

namespace {

// 16-bit indices reach 65,536 vertices: four per quad.
constexpr u32 maxQuadsPerCall = 16384;

// billboardBatch() finds a batch by this name, so the two passes need different ones; any pass but
// the effect one gets the plain name.
const char* batchName(E_SCENE_NODE_RENDER_PASS pass)
{
    return pass == ESNRP_TRANSPARENT_EFFECT ? "billboardBatchEffect" : "billboardBatch";
}

// Larger keys sort first: a squared distance is never negative, so its bits order as the value does.
u32 farFirstKey(f32 depth) { return ~std::bit_cast<u32>(depth); }

} // namespace

CBillboardBatch::CBillboardBatch(ISceneManager* manager, E_SCENE_NODE_RENDER_PASS renderPass)
    : ISceneNode(manager->getRootSceneNode(), manager, -1), pass(renderPass)
{
    setName(batchName(renderPass));
    setAutomaticCulling(EAC_OFF); // its billboards were tested one by one
}

bool CBillboardBatch::accepts(const video::SMaterial& material)
{
    switch (material.MaterialType) {
    case video::EMT_TRANSPARENT_ADD_COLOR:
    case video::EMT_TRANSPARENT_ALPHA_CHANNEL:
    case video::EMT_TRANSPARENT_VERTEX_ALPHA:
        return true;
    default:
        return false;
    }
}

// The batch stands at the camera: nearest of all, it is drawn after every other node of its pass.
void CBillboardBatch::collect(CBillboardNode* billboard, const video::SMaterial* shared)
{
    // No entries means a new frame. The eye is read once, so all depths of the frame are measured
    // from the same point, and the position is set before registering because the scene may sort
    // by it.
    if (entries.empty()) {
        ICameraSceneNode* camera = SceneManager->getActiveCamera();
        // Without a camera nothing is stored, so the next billboard starts the frame afresh.
        if (!camera)
            return;
        eye = camera->getAbsolutePosition();
        AbsoluteTransformation.setTranslation(eye);
        SceneManager->registerNodeForRendering(this, pass);
        groups.clear();
        lastGroup = 0;
    }
    // Neighbours often share a material: the group of the previous billboard is tried before
    // searching.
    if (lastGroup >= groups.size() || groups[lastGroup].key != shared) {
        const auto found =
            std::find_if(groups.begin(), groups.end(), [shared](const Group& g) { return g.key == shared; });
        // When nothing is found this equals groups.size(), the index the new group is about to
        // get.
        lastGroup = u32(found - groups.begin());
        if (found == groups.end())
            groups.push_back({shared, billboard, 0.f});
    }
    const BillboardQuad quad = billboard->quadSource();
    const f32 depth = quad.at.getDistanceFromSQ(eye);
    groups[lastGroup].farthest = std::max(groups[lastGroup].farthest, depth);
    // The entry's index is taken before the entry is pushed; the sort then moves only these small
    // pairs and leaves the quads in place.
    items.push_back({farFirstKey(depth), u32(entries.size())});
    entries.push_back({quad, lastGroup});
}

// Least significant byte first, each pass stable: four passes over the items, whatever their number.
void CBillboardBatch::sortFarthestFirst()
{
    sorted.resize(items.size());
    for (int shift = 0; shift < 32; shift += 8) {
        // Counts are stored one slot up, so that after summing, starts[b] is the first place for
        // byte b. Bytes 2, 0, 2 give starts 0, 1, 1, 3: the 0 goes to place 0, the two 2s to
        // places 1 and 2 in their old order.
        std::array<u32, 257> starts{};
        for (const Item& item : items)
            ++starts[((item.key >> shift) & 0xFF) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        for (const Item& item : items)
            sorted[starts[(item.key >> shift) & 0xFF]++] = item;
        // The next pass must read this pass's result; after the last one the sorted list is in
        // `items`.
        items.swap(sorted);
    }
}

void CBillboardBatch::render()
{
    // Reset before the camera test, so a frame that draws nothing reports zeros.
    drawnBillboards = drawCalls = lastCallQuads = 0;
    ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (camera && !items.empty()) {
        DrawingNode marked(this);
        SceneManager->getVideoDriver()->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        sortFarthestFirst();
        const BillboardAxes axes =
            BillboardAxes::facing(camera->getAbsolutePosition(), camera->getTarget(), camera->getUpVector());
        orderGroups();
        for (const u32 group : groupOrder)
            drawGroup(axes, group);
    }
    // Done even when nothing was drawn: collect() registers the batch again only once `entries` is
    // empty, and the groups' billboard pointers hold no reference.
    items.clear();
    entries.clear();
    groups.clear();
}

// By insertion, ties in order of first use: a handful of materials, and nothing to allocate.
void CBillboardBatch::orderGroups()
{
    groupOrder.clear();
    for (u32 group = 0; group < groups.size(); ++group) {
        size_t at = groupOrder.size();
        groupOrder.push_back(group);
        // The strict comparison keeps ties in order. Farthest depths 4, 9, 9 give the order 1, 2,
        // 0: group 1 moves ahead of group 0, and group 2 stops behind group 1.
        for (; at > 0 && groups[groupOrder[at - 1]].farthest < groups[group].farthest; --at)
            groupOrder[at] = groupOrder[at - 1];
        groupOrder[at] = group;
    }
}

void CBillboardBatch::drawGroup(const BillboardAxes& axes, u32 group)
{
    // No group has more quads than there are items, and no call more than the limit, so this is
    // room enough for the fill below.
    const u32 most = std::min<u32>(u32(items.size()), maxQuadsPerCall);
    if (vertices.size() < size_t(most) * 4)
        vertices.resize(size_t(most) * 4);
    u32 quads = 0;
    // The whole sorted list is walked for each group, which keeps the group's quads farthest first
    // without a sort of its own.
    for (const Item& item : items) {
        const Entry& entry = entries[item.entry];
        if (entry.group != group)
            continue;
        entry.quad.vertices(axes, &vertices[size_t(quads) * 4]);
        // A full buffer is drawn and refilled from its front: 20,000 quads become a call of 16,384
        // and one of 3,616.
        if (++quads == maxQuadsPerCall) {
            flushQuads(groups[group].first->getMaterial(0), quads);
            quads = 0;
        }
    }
    if (quads > 0)
        flushQuads(groups[group].first->getMaterial(0), quads);
}

void CBillboardBatch::flushQuads(const video::SMaterial& material, u32 quads)
{
    // The same two triangles per quad as CBillboardNode::render() draws, matching the corner order
    // of BillboardQuad::vertices().
    growQuadIndices(indices, quads, {0, 2, 1, 0, 3, 2});
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setMaterial(material);
    driver->drawVertexPrimitiveList(vertices.data(), quads * 4, indices.data(), quads * 2, video::EVT_STANDARD,
                                    EPT_TRIANGLES, video::EIT_16BIT);
    drawnBillboards += quads;
    lastCallQuads = quads;
    ++drawCalls;
}

CBillboardBatch* billboardBatch(ISceneManager* manager, E_SCENE_NODE_RENDER_PASS pass)
{
    const char* name = batchName(pass);
    // Searches all children of the root, but a billboard keeps the batch it gets and asks again
    // only when that batch has left the scene. The cast passes over a node of another type that
    // bears the same name.
    for (ISceneNode* child : manager->getRootSceneNode()->getChildren())
        if (std::strcmp(child->getName(), name) == 0)
            if (auto* batch = dynamic_cast<CBillboardBatch*>(child))
                return batch;
    auto* made = new CBillboardBatch(manager, pass);
    made->drop(); // the root holds it
    return made;
}

}
