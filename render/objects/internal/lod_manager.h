// Detail levels: an animator that gives its node a cheaper mesh (and, when the level has one, another material) as
// its graphics object's relative distance grows. Run by the node's animation step on the main thread.
#pragma once
#include <irrlicht/ISceneNodeAnimator.h>

namespace irr::scene {
class IMesh;
}
namespace irr::video {
class SMaterial;
}
class gfxMesh;

class lod_manager : public irr::scene::ISceneNodeAnimator {
public:
    static constexpr int maxLevels = 4;

    // `mesh` is not counted: its graphics object holds the node this animator is attached to.
    explicit lod_manager(gfxMesh* mesh);

    // Nearest first. The first distance is scaled by "fNearLODFactor", each later step by "fFarLODFactor", and
    // distances stay strictly increasing. A fifth level is refused with a warning. `material` may be null (the
    // node keeps its own); otherwise it must outlive the animator.
    void addLOD(irr::scene::IMesh* mesh, const irr::video::SMaterial* material, float distance);
    int levelCount() const { return count; }
    float levelDistance(int level) const { return levels[level].distance; }
    // The level for relative distance r (strict comparisons).
    int levelFor(float r) const;

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;
    irr::scene::ISceneNodeAnimator* createClone(irr::scene::ISceneNode*, irr::scene::ISceneManager*) override
    {
        return nullptr; // graphics objects are never cloned
    }

protected:
    // A new deferred-texture generation: the next step applies its level again, even an unchanged one.
    void rearmOnNewTextures();

    struct Level {
        irr::scene::IMesh* mesh = nullptr;
        const irr::video::SMaterial* material = nullptr;
        float distance = 0;
    };
    Level levels[maxLevels];
    int count = 0;
    int current = 255; // the level shown; 255 before the first step
    int seenGeneration; // the deferred-texture generation the current level was applied at
    gfxMesh* graphics;
};

// A planet's detail levels, which also swap the surface between its empty and its colonised material as the planet
// gains or loses a valid owner. The swap waits until the camera is near (relative distance below 1): a far planet
// keeps its look.
class planet_lod : public lod_manager {
public:
    // The two materials must outlive the animator (they belong to the planet type).
    planet_lod(gfxMesh* mesh, const irr::video::SMaterial* unowned, const irr::video::SMaterial* owned);

    void animateNode(irr::scene::ISceneNode* node, irr::u32 timeMs) override;

private:
    // Every level drawn in `from` is drawn in `to` from now on, the shown one at once.
    void swapMaterial(irr::scene::ISceneNode* node, const irr::video::SMaterial* from,
                      const irr::video::SMaterial* to);

    const irr::video::SMaterial* unownedMaterial;
    const irr::video::SMaterial* ownedMaterial;
    bool unownedLook = true;
};
