// The plane discs of a galaxy drawn together: a thousand systems cost one draw call instead of a node render, a
// shader-constant upload and a call each.
#pragma once
#include <irrlicht/ISceneManager.h>
#include <irrlicht/ISceneNode.h>
#include <irrlicht/S3DVertex.h>
#include <irrlicht/SMaterial.h>

#include <vector>

class SystemRenderStateAccess;

namespace irr::scene {

class CSelectRing;

// One per scene, under the scene's root. Discs drawn by the plane shaders hand themselves over as the scene registers
// them (after their own culling test); the batch registers once with the first of a frame and draws them first in
// the transparent pass, under whatever a system holds: one call per kind (disc or grid, up to 16,384 discs each), each
// kind's discs from the farthest to the nearest. The batched programs read each disc's render state from copies on
// its corners. A disc whose state makes it invisible (an unseen system fades to nothing) is not drawn at all. Its
// buffers grow to the largest frame seen and are kept. Main thread only.
class CPlaneDiscBatch : public ISceneNode {
public:
    explicit CPlaneDiscBatch(ISceneManager* manager);

    // Whether the batch takes the disc this frame: false when its material is not a plane shader with a batched
    // form, or when it has no system render state (it then draws itself). Called from the disc's registration.
    bool collect(CSelectRing* disc);
    // The discs and draw calls of the last drawing.
    u32 lastDrawnCount() const { return drawnDiscs; }
    u32 lastCallCount() const { return drawCalls; }

    // Registered by its first disc of a frame; here, in the scene's walk, it only forgets the last drawing's counts.
    void OnRegisterSceneNode() override { drawnDiscs = drawCalls = 0; }
    void render() override;
    const core::aabbox3df& getBoundingBox() const override { return box; }

private:
    struct Item {
        CSelectRing* disc;
        const SystemRenderStateAccess* state; // found once, as it joins
        f32 depth;                            // squared distance from the camera
        bool grid;
    };
    void drawKind(bool grid);
    void flush(const video::SMaterial& material, u32 discs);

    core::aabbox3df box{0, 0, 0, 0, 0, 0};
    std::vector<Item> items;
    std::vector<video::S3DVertexTangents> vertices;
    std::vector<u16> indices; // the same two triangles per disc, for the largest call
    video::SMaterial batched; // the first disc's material with the batched program
    u32 drawnDiscs = 0;
    u32 drawCalls = 0;
};

// The batch of `manager`, made under the scene's root on first use (a cleared scene gets a new one).
CPlaneDiscBatch* planeDiscBatch(ISceneManager* manager);

}
