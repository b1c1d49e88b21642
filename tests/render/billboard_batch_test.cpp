// Billboards that share a registry material are drawn together, one call per material, after the same culling test
// each would have made alone; the rest are still drawn one by one.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cmath>
#include <span>
#include <vector>

#include "render/nodes/billboard_batch.h"
#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/mesh_node.h"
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

// The engine's culling passes anything within the bounds of the whole view (here thousands of units across at the
// far plane); a batched billboard is drawn only if its quad may reach into the view itself. The camera sees 96.9
// units to either side and 72.7 up and down at z = 0.
TEST_F(BillboardBatch, OnlyBillboardsWhoseQuadMayReachIntoTheViewAreDrawn)
{
    const struct {
        core::vector3df at;
        f32 size;
        bool drawn;
    } cases[] = {
        {{0, 0, 0}, 2, true},          // in the middle
        {{150, 0, 0}, 2, false},       // beside the view on the right
        {{-150, 0, 0}, 2, false},      // and on the left
        {{0, 120, 0}, 2, false},       // above it
        {{0, -120, 500}, 2, true},     // below the near edge, but farther away the view is wider
        {{97.5f, 0, 0}, 4, true},      // its centre just outside, a corner inside
        {{0, 150, 0}, 200, true},      // far outside, but large enough to reach in
        {{400, 0, 2000}, 2, true},     // far away and in view
        {{-2500, 0, 2000}, 2, false},  // far away beside it
    };
    for (const auto& c : cases)
        scene::addBillboardNode(scene, nullptr, {c.size, c.size}, c.at)->setBatchMaterial(&alpha);
    for (scene::ISceneNode* node : scene->getRootSceneNode()->getChildren())
        if (node->getType() == scene::ESNT_BILLBOARD)
            node->getMaterial(0) = alpha;
    drawFrame();

    const scene::CBillboardBatch* batch = scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT);
    const std::span<const video::S3DVertex> drawn = batch->lastCallVertices();
    for (const auto& c : cases) {
        bool found = false;
        for (size_t q = 0; q + 3 < drawn.size(); q += 4)
            found = found || ((drawn[q].Pos + drawn[q + 1].Pos + drawn[q + 2].Pos + drawn[q + 3].Pos) / 4.f)
                                 .equals(c.at, 1e-3f);
        EXPECT_EQ(found, c.drawn) << "at " << c.at.X << ", " << c.at.Y << ", " << c.at.Z << " sized " << c.size;
    }
    EXPECT_EQ(batch->lastDrawnCount(), 5u);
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

// Each quad of a frame is built from its billboard as it stands that frame, farthest first: one that moved is drawn
// where it is now, one recoloured, resized, turned or given another picture is drawn so, one hidden or taken out of
// the scene is not drawn at all.
TEST_F(BillboardBatch, EachQuadShowsItsBillboardAsItIsThatFrame)
{
    std::vector<scene::CBillboardNode*> boards;
    for (int i = 0; i < 6; ++i) {
        boards.push_back(board(&alpha, {float(i * 4 - 10), float(i % 3), float(i * 7)}));
        boards.back()->setColor(video::SColor(0xFF000000u | unsigned(0x10 * (i + 1))));
    }
    drawFrame();
    ASSERT_EQ(scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT)->lastDrawnCount(), 6u);

    boards[0]->setPosition({3, -4, 60}); // moved: now the farthest
    boards[1]->setColor(video::SColor(0x80FF8000), video::SColor(0x40102030));
    boards[2]->setSize(1.f, 4.f, 2.f);
    boards[2]->setRotationAngle(0.75f);
    boards[3]->setTextureCoords(core::rect<f32>(0.25f, 0.5f, 0.75f, 1.f));
    boards[4]->setVisible(false);
    boards[5]->remove();
    drawFrame();

    scene::CBillboardBatch* batch = scene::billboardBatch(scene, scene::ESNRP_TRANSPARENT);
    ASSERT_EQ(batch->lastDrawnCount(), 4u);
    ASSERT_EQ(batch->lastCallVertices().size(), 16u);
    const scene::BillboardAxes axes = scene::BillboardAxes::facing({0, 0, -100}, {0, 0, 0}, {0, 1, 0});
    const scene::CBillboardNode* farthestFirst[] = {boards[0], boards[3], boards[2], boards[1]};
    for (size_t q = 0; q < 4; ++q) {
        video::S3DVertex expected[4];
        farthestFirst[q]->quad(axes, expected);
        for (size_t v = 0; v < 4; ++v) {
            const video::S3DVertex& drawn = batch->lastCallVertices()[q * 4 + v];
            EXPECT_EQ(drawn.Pos, expected[v].Pos) << "quad " << q << ", corner " << v;
            EXPECT_EQ(drawn.Color, expected[v].Color) << "quad " << q << ", corner " << v;
            EXPECT_EQ(drawn.TCoords, expected[v].TCoords) << "quad " << q << ", corner " << v;
            EXPECT_EQ(drawn.Normal, axes.normal);
        }
    }
    // Read against the scene itself, not only the billboards' own quads.
    const std::span<const video::S3DVertex> drawn = batch->lastCallVertices();
    const core::vector3df moved = (drawn[0].Pos + drawn[1].Pos + drawn[2].Pos + drawn[3].Pos) / 4.f;
    EXPECT_TRUE(moved.equals({3, -4, 60}, 1e-4f)) << "where it moved to";
    EXPECT_EQ(drawn[12].Color, video::SColor(0x40102030)) << "the new bottom colour";
    EXPECT_EQ(drawn[13].Color, video::SColor(0x80FF8000)) << "the new top colour";
    EXPECT_EQ(drawn[6].TCoords, core::vector2df(0.25f, 0.5f)) << "the new picture's top left";
    const core::vector3df turnedBottom = drawn[8].Pos - drawn[11].Pos; // bottom right minus bottom left
    EXPECT_NEAR(turnedBottom.getLength(), 4.f, 1e-4f);
    EXPECT_NEAR(turnedBottom.Y / 4.f, -std::sin(0.75f), 1e-4f) << "turned in the view plane (down is -y here)";
}

// A node that is neither turned nor scaled is placed by its parent's transformation moved, exactly as the engine's
// product would place it; a turned or scaled one is placed by that product; either way its settings hook runs after.
TEST_F(BillboardBatch, NodesArePlacedAsTheEngineWouldPlaceThem)
{
    struct Hook : scene::INodeUserSettings {
        int calls = 0;
        void onAnimate(scene::ISceneNode*, core::matrix4&) override { ++calls; }
    };
    scene::ISceneNode* parent = scene->addEmptySceneNode();
    parent->setPosition({5, -7, 9});
    parent->setRotation({20, 35, -50});
    parent->setScale({2, 0.5f, 3});
    parent->updateAbsolutePosition();
    const struct {
        core::vector3df turn, scale;
    } cases[] = {{{0, 0, 0}, {1, 1, 1}}, {{0, 0, 30}, {1, 1, 1}}, {{0, 0, 0}, {1, 2, 1}}, {{-10, 5, 0}, {3, 3, 3}}};
    for (const auto& c : cases) {
        scene::CBillboardNode* node = scene::addBillboardNode(scene, parent, {2, 2}, {1.5f, -2.25f, 3.125f});
        node->setRotation(c.turn);
        node->setScale(c.scale);
        auto* hook = new Hook;
        node->setUserSettings(hook);
        hook->drop();
        node->updateAbsolutePosition();
        const core::matrix4 engine = parent->getAbsoluteTransformation() * node->getRelativeTransformation();
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(node->getAbsoluteTransformation()[i], engine[i])
                << "entry " << i << " with turn " << c.turn.Z << ", scale " << c.scale.Y;
        EXPECT_EQ(hook->calls, 1);
    }
    // A mesh node keeps its turn and scale between placings: each change of either, and each move, shows at once.
    scene::CMeshNode* mesh = scene::addMeshNode(scene, nullptr, parent);
    const struct {
        core::vector3df at, turn, scale;
    } steps[] = {{{1, 2, 3}, {10, 20, 30}, {1, 1, 1}},   {{4, 5, 6}, {10, 20, 30}, {1, 1, 1}},
                 {{4, 5, 6}, {10, 20, 31}, {1, 1, 1}},   {{4, 5, 6}, {10, 20, 31}, {2, 1, 1}},
                 {{-1, 0, 2}, {10, 20, 31}, {2, 1, 1}},  {{-1, 0, 2}, {0, 0, 0}, {1, 1, 1}},
                 {{-1, 0, 2}, {10, 20, 30}, {1, 1, 1}},  {{7, 7, 7}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}}};
    for (const auto& step : steps) {
        mesh->setPosition(step.at);
        mesh->setRotation(step.turn);
        mesh->setScale(step.scale);
        mesh->updateAbsolutePosition();
        const core::matrix4 engine = parent->getAbsoluteTransformation() * mesh->getRelativeTransformation();
        for (u32 i = 0; i < 16; ++i)
            EXPECT_EQ(mesh->getAbsoluteTransformation()[i], engine[i])
                << "entry " << i << " at step " << (&step - steps);
    }
}

// Settings are asked once, as they are set, whether they move their node: those that say no (the render state shaders
// read) are not called as the node is placed, those that may are called at each placing, for icons and meshes alike;
// settings replaced or cleared are not called again.
TEST_F(BillboardBatch, OnlySettingsThatMoveTheirNodeAreCalledAsItIsPlaced)
{
    struct Hook : scene::INodeUserSettings {
        explicit Hook(bool movesIt) : moves(movesIt) {}
        bool placesNode() const override { return moves; }
        void onAnimate(scene::ISceneNode*, core::matrix4& absolute) override
        {
            ++calls;
            absolute.setTranslation({0, 100, 0});
        }
        const bool moves;
        int calls = 0;
    };
    scene::ISceneNode* parent = scene->addEmptySceneNode();
    const struct {
        const char* what;
        bool mesh, moves;
        int calls;
        float y; // where the node stands after two placings
    } cases[] = {
        {"an icon whose settings move it", false, true, 2, 100},
        {"an icon whose settings do not", false, false, 0, 3},
        {"a mesh whose settings move it", true, true, 2, 100},
        {"a mesh whose settings do not", true, false, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene::ISceneNode* node = c.mesh ? static_cast<scene::ISceneNode*>(scene::addMeshNode(scene, nullptr, parent))
                                         : scene::addBillboardNode(scene, parent, {2, 2});
        node->setPosition({0, 3, 0});
        node->setRotation({0, 0, 30}); // the mesh's own product too
        auto* hook = new Hook(c.moves);
        scene::extendedNode(node)->setUserSettings(hook);
        hook->drop();
        hook->grab(); // kept to read after it is let go
        node->updateAbsolutePosition();
        node->OnAnimate(1000);
        EXPECT_EQ(hook->calls, c.calls);
        EXPECT_FLOAT_EQ(node->getAbsolutePosition().Y, c.y);
        scene::extendedNode(node)->setUserSettings(nullptr);
        node->updateAbsolutePosition();
        EXPECT_EQ(hook->calls, c.calls) << "cleared";
        EXPECT_FLOAT_EQ(node->getAbsolutePosition().Y, 3.f);
        hook->drop();
        node->remove();
    }
}

} // namespace
