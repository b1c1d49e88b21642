// Detail levels of a planet extension's node (a moon, a ring): two or three meshes chosen by the squared distance to
// the camera against the screen's size, keeping the node's material variant whatever mesh it shows.
#pragma once
#include <irrlicht/ISceneNodeAnimator.h>

namespace irr::scene {
class IMesh;
}

class LOD_Manager : public irr::scene::ISceneNodeAnimator {
public:
    // `scale`: the size the extension was drawn at; a larger one keeps its detail farther out.
    explicit LOD_Manager(float scale);

    // Two levels: the middle mesh beyond `nearThreshold`. The meshes are not counted: they belong to the extension
    // definition, which outlives every planet node.
    void setLevels(irr::scene::IMesh* nearMesh, irr::scene::IMesh* middleMesh, float nearThreshold);
    // Three levels: the far mesh beyond both thresholds.
    void setLevels(irr::scene::IMesh* nearMesh, irr::scene::IMesh* middleMesh, irr::scene::IMesh* farMesh,
                   float nearThreshold, float farThreshold);

    // The level for the squared camera distance `distanceSq` on a screen of `pixels` pixels (strict comparisons).
    int levelFor(float distanceSq, unsigned pixels) const;

    // Main thread, in the node's animation step; nothing without an active camera.
    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr;
    }

private:
    float scaleSq;
    irr::scene::IMesh* meshes[3] = {}; // near, middle, far
    float farThreshold = 0;
    float nearThreshold = 0;
    bool threeLevels = false;
    int current = 0;
};
