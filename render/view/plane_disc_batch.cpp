// The plane disc batch: collected at registration, sorted by depth, drawn per kind in large calls.
#include "render/view/plane_disc_batch.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IVideoDriver.h>

#include <algorithm>
#include <cmath>

#include "render/nodes/internal/node_user_settings.h"
#include "render/nodes/internal/quad_indices.h"
#include "render/objects/render_state.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/view/CSelectRing.h"

namespace irr::scene {

namespace {

// 16-bit indices reach 65,536 vertices: four per disc.
constexpr u32 maxDiscsPerCall = 16384;
constexpr f32 fullTurn = 6.2831853f;
constexpr const char* batchName = "planeDiscBatch";

f32 clamp01(f32 v) { return std::clamp(v, 0.f, 1.f); }

// As the disc program's hold: a strength of 12 or more is full colour, the weakest keeps 0.35 of it.
f32 hold(f32 strength) { return strength > 0 ? std::clamp(strength / 12.f, 0.35f, 1.f) : 0.f; }

// 0xRRGGBB of `argb` dimmed by `k`, as a whole number the vertex program unpacks.
f32 packedColour(u32 argb, f32 k)
{
    u32 packed = 0;
    for (int shift = 16; shift >= 0; shift -= 8)
        packed = packed << 8 | u32(std::lround(f32((argb >> shift) & 0xFF) * k));
    return f32(packed);
}

// An angle in whole steps of 1/4095 of a turn.
u32 turnSteps(f32 radians) { return u32(std::lround(std::clamp(radians, 0.f, fullTurn) / fullTurn * 4095.f)); }

f32 packedArc(const SystemRenderStateAccess::Ring& ring)
{
    return f32(turnSteps(ring.startAngle) * 4096u + turnSteps(ring.endAngle));
}

SystemRenderStateAccess* systemState(const CSelectRing* disc)
{
    return dynamic_cast<SystemRenderStateAccess*>(getNodeUserSettings(const_cast<CSelectRing*>(disc)));
}

// As the single programs: the disc keeps half its strength at the far end, the grid fades out.
f32 fadeOf(const SystemRenderStateAccess& state, bool grid)
{
    const f32 distance = clamp01(state.systemDistance);
    return clamp01(state.systemVisible) * (grid ? 1.f - distance : 1.f - distance * 0.5f);
}

// The four corners of `disc` in world co-ordinates, each with the disc's values.
void writeCorners(const CSelectRing& disc, const SystemRenderStateAccess& state, bool grid,
                  video::S3DVertexTangents out[4])
{
    const SystemRenderStateAccess::Ring* r = state.rings;
    const core::vector3df normal(fadeOf(state, grid), packedColour(r[0].colour, hold(r[0].strength)),
                                 packedColour(r[1].colour, hold(r[1].strength)));
    const core::vector3df tangent(packedColour(r[2].colour, hold(r[2].strength)),
                                  packedColour(r[3].colour, hold(r[3].strength)), packedArc(r[0]));
    const core::vector3df binormal(packedArc(r[1]), packedArc(r[2]), packedArc(r[3]));
    const video::SColor plane(0xFF000000u | (state.planeColour & 0x00FFFFFFu));
    const core::matrix4& place = disc.getAbsoluteTransformation();
    for (u32 i = 0; i < 4; ++i) {
        const video::S3DVertex& corner = disc.vertex(i);
        core::vector3df at = corner.Pos;
        place.transformVect(at);
        out[i] = video::S3DVertexTangents(at, normal, plane, corner.TCoords, tangent, binormal);
    }
}

} // namespace

CPlaneDiscBatch::CPlaneDiscBatch(ISceneManager* manager) : ISceneNode(manager->getRootSceneNode(), manager, -1)
{
    setName(batchName);
    setAutomaticCulling(EAC_OFF); // its discs were tested one by one
}

bool CPlaneDiscBatch::collect(CSelectRing* disc)
{
    const s32 type = disc->getMaterial(0).MaterialType;
    const bool grid = type == renderState.resources.planeGridType;
    if (type <= video::EMT_ONETEXTURE_BLEND || (type != renderState.resources.planeDiscType && !grid) ||
        (grid ? renderState.resources.planeGridBatchType : renderState.resources.planeDiscBatchType) < 0)
        return false;
    const SystemRenderStateAccess* state = systemState(disc);
    ICameraSceneNode* camera = SceneManager->getActiveCamera();
    if (!state || !camera)
        return false;
    if (fadeOf(*state, grid) <= 0)
        return true; // draws nothing: its colour and alpha both fade to zero
    const core::vector3df eye = camera->getAbsolutePosition();
    if (items.empty()) {
        // Farther than anything else of the pass: drawn first, under what the systems hold.
        core::vector3df back = eye - camera->getTarget();
        back.setLength(camera->getFarValue() * 4.f);
        AbsoluteTransformation.setTranslation(eye + back);
        SceneManager->registerNodeForRendering(this, ESNRP_TRANSPARENT);
    }
    items.push_back({disc, state, disc->getAbsolutePosition().getDistanceFromSQ(eye), grid});
    return true;
}

void CPlaneDiscBatch::render()
{
    drawnDiscs = drawCalls = 0;
    if (!items.empty()) {
        DrawingNode marked(this);
        SceneManager->getVideoDriver()->setTransform(video::ETS_WORLD, core::IdentityMatrix);
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
        drawKind(false);
        drawKind(true);
    }
    items.clear();
}

void CPlaneDiscBatch::drawKind(bool grid)
{
    const u32 most = std::min<u32>(u32(items.size()), maxDiscsPerCall);
    if (vertices.size() < size_t(most) * 4)
        vertices.resize(size_t(most) * 4);
    CSelectRing* first = nullptr;
    u32 discs = 0;
    for (const Item& item : items) {
        if (item.grid != grid)
            continue;
        if (!first)
            first = item.disc;
        writeCorners(*item.disc, *item.state, grid, &vertices[size_t(discs) * 4]);
        if (++discs == maxDiscsPerCall) {
            flush(first->getMaterial(0), discs);
            discs = 0;
        }
    }
    if (discs > 0)
        flush(first->getMaterial(0), discs);
}

void CPlaneDiscBatch::flush(const video::SMaterial& material, u32 discs)
{
    growQuadIndices(indices, discs, {0, 1, 2, 1, 2, 3});
    batched = material; // kept: a copy could allocate the layers' texture matrices each time
    batched.MaterialType = video::E_MATERIAL_TYPE(material.MaterialType == renderState.resources.planeGridType
                                                      ? renderState.resources.planeGridBatchType
                                                      : renderState.resources.planeDiscBatchType);
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setMaterial(batched);
    driver->drawVertexPrimitiveList(vertices.data(), discs * 4, indices.data(), discs * 2, video::EVT_TANGENTS,
                                    EPT_TRIANGLES, video::EIT_16BIT);
    drawnDiscs += discs;
    ++drawCalls;
}

CPlaneDiscBatch* planeDiscBatch(ISceneManager* manager)
{
    for (ISceneNode* child : manager->getRootSceneNode()->getChildren())
        if (std::strcmp(child->getName(), batchName) == 0)
            if (auto* batch = dynamic_cast<CPlaneDiscBatch*>(child))
                return batch;
    auto* made = new CPlaneDiscBatch(manager);
    made->drop(); // the root holds it
    return made;
}

}
