// Billboards that share a registry material are drawn together, one call per material, after the same culling test
// each would have made alone; the rest are still drawn one by one.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include "render/nodes/billboard_batch.h"
#include "render/nodes/billboard_node.h"
#include "tests/render/render_fixture.h"

using namespace irr;

namespace {

class BillboardBatch : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        scene = device->getSceneManager();
        scene->addCameraSceneNode(nullptr, {0, 0, -100}, {0, 0, 0});
        alpha.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
        add.MaterialType = video::EMT_TRANSPARENT_ADD_COLOR;
        shader.MaterialType = video::E_MATERIAL_TYPE(video::EMT_ONETEXTURE_BLEND + 1); // a shader's own type
    }

    scene::CBillboardNode* board(const video::SMaterial* shared, const core::vector3df& at)
    {
        scene::CBillboardNode* made = scene::addBillboardNode(scene, nullptr, {2, 2}, at);
        if (shared)
            made->getMaterial(0) = *shared;
        made->setBatchMaterial(shared);
        return made;
    }

    // One frame: the triangles drawn in all.
    u32 drawFrame()
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        driver->beginScene(true, true, video::SColor(0));
        scene->drawAll();
        driver->endScene();
        return driver->getPrimitiveCountDrawn(0);
    }

    scene::ISceneManager* scene = nullptr;
    video::SMaterial alpha, add, shader;
};

TEST_F(BillboardBatch, SharedMaterialsAreDrawnInOneCallEachAfterTheSameCulling)
{
    for (int i = 0; i < 5; ++i)
        board(&alpha, {float(i * 3 - 6), 0, float(i * 5)});
    for (int i = 0; i < 3; ++i)
        board(&add, {0, float(i * 3), 0});
    board(&alpha, {0, 0, 0})->setVisible(false);
    board(&alpha, {0, 0, -300});                 // behind the camera: culled
    board(&shader, {1, 1, 0});                   // reads its node: drawn alone
    board(nullptr, {2, 2, 0});                   // never batched
    EXPECT_EQ(board(&shader, {3, 3, 0})->getBatchMaterial(), nullptr) << "a shader type is refused at once";

    const u32 triangles = drawFrame();
    scene::CBillboardBatch* batch = scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT);
    EXPECT_EQ(batch->lastDrawnCount(), 8u) << "the shown ones in view";
    EXPECT_EQ(batch->lastCallCount(), 2u) << "one call per material";
    EXPECT_EQ(triangles, (8u + 3u) * 2u) << "three drawn alone";
    EXPECT_EQ(batch->collectedCount(), 0u) << "nothing left over for the next frame";

    drawFrame();
    EXPECT_EQ(batch->lastDrawnCount(), 8u) << "the same again: a frame's list does not pile up";
}

// Effects (system icons, coronas) keep their own pass, and a billboard whose own material became a shader's after
// it joined is drawn alone: the batch never draws it with a material it no longer has.
TEST_F(BillboardBatch, EachPassHasItsOwnBatchAndAChangedMaterialLeavesIt)
{
    scene::CBillboardNode* effect = scene::addBillboardNode(scene, nullptr, {2, 2}, {0, 0, 0}, -1, true);
    effect->getMaterial(0) = alpha;
    effect->setBatchMaterial(&alpha);
    scene::CBillboardNode* plain = board(&alpha, {1, 0, 0});
    board(&alpha, {2, 0, 0});
    drawFrame();
    EXPECT_EQ(scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT_EFFECT)->lastDrawnCount(), 1u);
    EXPECT_EQ(scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT)->lastDrawnCount(), 2u);

    plain->getMaterial(0) = shader;
    const u32 triangles = drawFrame();
    EXPECT_EQ(scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT)->lastDrawnCount(), 1u);
    EXPECT_EQ(triangles, 6u) << "one in each batch, the changed one alone";
}

// A cleared scene takes the batches with it: billboards made before draw alone, later ones join a new batch.
TEST_F(BillboardBatch, AClearedSceneGetsNewBatches)
{
    scene::CBillboardNode* early = board(&alpha, {0, 0, 0});
    early->grab();
    scene::CBillboardBatch* first = scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT);
    scene->getRootSceneNode()->removeAll();
    scene->addCameraSceneNode(nullptr, {0, 0, -100}, {0, 0, 0});
    scene->getRootSceneNode()->addChild(early);
    board(&alpha, {1, 0, 0});
    const u32 triangles = drawFrame();
    scene::CBillboardBatch* second = scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT);
    EXPECT_NE(second, first);
    EXPECT_NE(second->getParent(), nullptr);
    EXPECT_EQ(second->lastDrawnCount(), 1u);
    EXPECT_EQ(triangles, 4u) << "the early one drawn alone";
    early->drop();
}

} // namespace
