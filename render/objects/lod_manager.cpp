// Detail levels by relative distance.
#include "render/objects/internal/lod_manager.h"

#include <irrlicht/IMeshSceneNode.h>

#include <algorithm>

#include "app/config_settings.h"
#include "empire/empire.h"
#include "foundation/log.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/render_state.h"
#include "render/resources/texture_queue.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {
// A factor the settings left at 0 or below would put every level at distance 0: it counts as 1.
float factorOr1(float factor) { return factor > 0 ? factor : 1.f; }
} // namespace

lod_manager::lod_manager(gfxMesh* mesh) : seenGeneration(renderState.textureGeneration), graphics(mesh) {}

void lod_manager::addLOD(scene::IMesh* mesh, const video::SMaterial* material, float distance)
{
    if (count == maxLevels) {
        logWarning("WARNING: Exceeded maximum of %i LODs\n", maxLevels);
        return;
    }
    if (count == 0) {
        distance *= factorOr1(configSettings.fNearLODFactor);
    } else {
        const float previous = levels[count - 1].distance;
        distance = std::max(previous + (distance - previous) * factorOr1(configSettings.fFarLODFactor),
                            previous + 0.0001f);
    }
    levels[count++] = {mesh, material, distance};
}

int lod_manager::levelFor(float r) const
{
    int level = 0;
    while (level + 1 < count && r > levels[level].distance)
        ++level;
    return level;
}

void lod_manager::rearmOnNewTextures()
{
    // A material that received its last deferred texture is applied again, at the same level.
    if (seenGeneration == renderState.textureGeneration)
        return;
    seenGeneration = renderState.textureGeneration;
    current = 255;
}

void lod_manager::animateNode(scene::ISceneNode* node, u32)
{
    rearmOnNewTextures();
    if (count <= 1) {
        node->removeAnimator(this); // nothing to choose: the node keeps its mesh (and this goes with the call)
        return;
    }
    const int level = levelFor(graphics->relativeDistance);
    if (level == current)
        return;
    current = level;
    auto* meshNode = static_cast<scene::IMeshSceneNode*>(node);
    meshNode->setMesh(levels[level].mesh);
    if (levels[level].material)
        meshNode->getMaterial(0) = *levels[level].material;
}

planet_lod::planet_lod(gfxMesh* mesh, const video::SMaterial* unowned, const video::SMaterial* owned)
    : lod_manager(mesh), unownedMaterial(unowned), ownedMaterial(owned)
{
}

void planet_lod::swapMaterial(scene::ISceneNode* node, const video::SMaterial* from, const video::SMaterial* to)
{
    for (int i = 0; i < count; ++i) {
        if (levels[i].material != from)
            continue;
        levels[i].material = to;
        if (i == current && to)
            node->getMaterial(0) = *to;
    }
}

void planet_lod::animateNode(scene::ISceneNode* node, u32 timeMs)
{
    if (graphics->relativeDistance >= 1.f)
        return; // too far for anyone to see the surface change
    rearmOnNewTextures();
    const empire* owner = graphics->getObject()->getOwner();
    const bool owned = owner && owner->isValid();
    if (owned && unownedLook) {
        unownedLook = false;
        swapMaterial(node, unownedMaterial, ownedMaterial);
    } else if (!owned && !unownedLook) {
        unownedLook = true;
        swapMaterial(node, ownedMaterial, unownedMaterial);
    }
    lod_manager::animateNode(node, timeMs);
}
