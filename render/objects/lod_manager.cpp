// Detail levels by relative distance.
#include "render/objects/lod_manager.h"

#include <irrlicht/IMeshSceneNode.h>

#include <algorithm>

#include "app/config_settings.h"
#include "foundation/log.h"
#include "render/objects/gfx_mesh.h"
#include "render/resources/texture_queue.h"

using namespace irr;

namespace {
// A factor the settings left at 0 or below would put every level at distance 0: it counts as 1.
float factorOr1(float factor) { return factor > 0 ? factor : 1.f; }
} // namespace

lod_manager::lod_manager(gfxMesh* mesh) : seenGeneration(textureGeneration), graphics(mesh) {}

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

void lod_manager::animateNode(scene::ISceneNode* node, u32)
{
    if (count <= 1) {
        node->removeAnimator(this); // nothing to choose: the node keeps its mesh (and this goes with the call)
        return;
    }
    const int level = levelFor(graphics->relativeDistance);
    // A material that received its last deferred texture is applied again, at the same level.
    if (level == current && seenGeneration == textureGeneration)
        return;
    current = level;
    seenGeneration = textureGeneration;
    auto* meshNode = static_cast<scene::IMeshSceneNode*>(node);
    meshNode->setMesh(levels[level].mesh);
    if (levels[level].material)
        meshNode->getMaterial(0) = *levels[level].material;
}
