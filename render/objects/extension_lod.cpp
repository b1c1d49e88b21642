// Detail levels of planet extensions by squared camera distance.
#include "render/objects/internal/extension_lod.h"

#include <irrlicht/irrlicht.h>

#include "app/config_settings.h"

using namespace irr;

LOD_Manager::LOD_Manager(float scale) : scaleSq(scale * scale) {}

void LOD_Manager::setLevels(scene::IMesh* nearMesh, scene::IMesh* middleMesh, float nearAt)
{
    meshes[0] = nearMesh;
    meshes[1] = middleMesh;
    nearThreshold = nearAt;
    threeLevels = false;
}

void LOD_Manager::setLevels(scene::IMesh* nearMesh, scene::IMesh* middleMesh, scene::IMesh* farMesh, float nearAt,
                            float farAt)
{
    setLevels(nearMesh, middleMesh, nearAt);
    meshes[2] = farMesh;
    farThreshold = farAt;
    threeLevels = true;
}

int LOD_Manager::levelFor(float distanceSq, unsigned pixels) const
{
    const float divisor = float(pixels) * 10.f * scaleSq;
    // No screen or no size yet: everything counts as near rather than dividing by zero.
    const float v = divisor > 0 ? distanceSq / divisor : 0.f;
    if (threeLevels && v > nearThreshold && v > farThreshold)
        return 2;
    return v > nearThreshold ? 1 : 0;
}

void LOD_Manager::animateNode(scene::ISceneNode* node, u32)
{
    scene::ICameraSceneNode* camera = node->getSceneManager()->getActiveCamera();
    if (!camera)
        return;
    const float distanceSq = camera->getAbsolutePosition().getDistanceFromSQ(node->getAbsolutePosition());
    const int level = levelFor(distanceSq, configSettings.pixelCount);
    if (level == current || !meshes[level])
        return;
    current = level;
    // A new mesh brings its own materials: the node's variant is put back over them.
    const video::SMaterial kept = node->getMaterial(0);
    static_cast<scene::IMeshSceneNode*>(node)->setMesh(meshes[level]);
    node->getMaterial(0) = kept;
}
