// The box and plane tests of picking and aiming, and the billboard's and beam's own geometry.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cmath>

#include "render/nodes/internal/beam_node.h"
#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/objects/internal/mesh_geometry.h"
#include "tests/render/render_fixture.h"

using namespace irr;

namespace {

const core::aabbox3df unitBox(-1, -1, -1, 1, 1, 1);

// Segments that pass through, end inside, stop short of, or pass beside the box; diagonal ones near an edge catch
// a cross-axis test that is missing or scaled by the half-length.
TEST(BoxGeometry, SegmentsThroughAndBesideABox)
{
    const struct {
        core::vector3df s, e;
        bool hits;
    } cases[] = {
        {{-5, 0, 0}, {5, 0, 0}, true},        // straight through
        {{-5, 0, 0}, {0, 0, 0}, true},        // ends inside
        {{0.5f, 0.5f, 0}, {0.6f, 0.5f, 0}, true}, // wholly inside
        {{-5, 0, 0}, {-2, 0, 0}, false},      // stops short
        {{-5, 1.5f, 0}, {5, 1.5f, 0}, false}, // passes above
        {{-5, -2.5f, 0}, {3, 5.5f, 0}, false}, // diagonal, past the corner (-1, 1): only a cross axis separates
        {{-5, -4.5f, 0}, {3, 3.5f, 0}, true}, // diagonal, through the corner region
        {{2, 2, 2}, {2, 2, 2}, false},        // a point outside
    };
    for (const auto& c : cases)
        EXPECT_EQ(segmentIntersectsBox(c.s, c.e, unitBox), c.hits)
            << "(" << c.s.X << "," << c.s.Y << ")-(" << c.e.X << "," << c.e.Y << ")";
}

TEST(BoxGeometry, PlaneCrossingsLieBetweenTheEnds)
{
    const core::plane3df floor(core::vector3df(0, 0, 0), core::vector3df(0, 1, 0));
    core::vector3df at;
    EXPECT_TRUE(segmentPlaneIntersection({0, 2, 0}, {4, -2, 0}, floor, at));
    EXPECT_TRUE(at.equals({2, 0, 0}));
    EXPECT_TRUE(segmentPlaneIntersection({0, 2, 0}, {0, 0, 0}, floor, at)) << "an end on the plane counts";
    EXPECT_FALSE(segmentPlaneIntersection({0, 2, 0}, {0, 1, 0}, floor, at)) << "the crossing lies past the end";
    EXPECT_FALSE(segmentPlaneIntersection({0, 2, 0}, {5, 2, 0}, floor, at)) << "parallel";
}

// The way from a target to the centre enters the box at the face nearest the target; a target inside gets the
// centre itself.
TEST(BoxGeometry, TheSurfacePointIsWhereTheWayInEntersTheBox)
{
    const core::aabbox3df box(9, -1, -2, 11, 1, 2);
    const core::vector3df centre(10, 0, 0);
    EXPECT_TRUE(boxSurfacePoint({0, 0, 0}, centre, box).equals({9, 0, 0}));
    EXPECT_TRUE(boxSurfacePoint({10, 10, 0}, centre, box).equals({10, 1, 0}));
    EXPECT_TRUE(boxSurfacePoint({10, 0, -7}, centre, box).equals({10, 0, -2}));
    EXPECT_TRUE(boxSurfacePoint({0, 10, 0}, centre, box).equals({9, 1, 0}, 1e-4f)) << "through the edge";
    EXPECT_TRUE(boxSurfacePoint({10.5f, 10, 0}, centre, box).equals({10.05f, 1, 0}, 1e-4f)) << "through the top";
    EXPECT_TRUE(boxSurfacePoint({10.5f, 0.5f, 0}, centre, box).equals(centre)) << "a target inside the box";
}

class NodeGeometry : public qvtest::RenderTest {};

// The quad turns in the view plane by its angle; the texture rectangle is measured in the file's pixels even when
// the texture was halved to the pixel budget.
TEST_F(NodeGeometry, BillboardsTurnAndCutTheirTextureByTheFilesMeasure)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::CBillboardNode* board = scene::addBillboardNode(scene, nullptr, core::dimension2df(2, 2));
    board->updateAbsolutePosition();
    core::vector3df at[4];
    board->corners({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, at);
    EXPECT_TRUE(at[0].equals({1, -1, 0}) || at[0].equals({-1, -1, 0})) << at[0].X << "," << at[0].Y;
    const core::vector3df unturned = at[0];
    board->setRotationAngle(core::PI / 2);
    board->corners({0, 0, -10}, {0, 0, 0}, {0, 1, 0}, at);
    EXPECT_NEAR(std::fabs(unturned.dotProduct(at[0])), 0.f, 1e-5f) << "a quarter turn moves the corner a quarter round";
    EXPECT_NEAR(at[0].getLength(), std::sqrt(2.f), 1e-5f);

    video::IImage* image = device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(64, 32));
    device->getVideoDriver()->writeImageToFile(image, "wide.png");
    image->drop();
    const unsigned budget = texturePixelBudget();
    setTexturePixelBudget(64 * 32 / 4);
    video::ITexture* texture = loadTextureWithinBudget("wide.png");
    setTexturePixelBudget(budget);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(textureFileSize(texture), core::dimension2du(64, 32)) << "the file's measure, not the halved one";
    board->getMaterial(0).setTexture(0, texture);
    board->setTextureRect(core::rect<s32>(16, 8, 48, 32));
    EXPECT_EQ(board->getTextureCoords(), core::rect<f32>(0.25f, 0.25f, 0.75f, 1.f));
    board->setTextureRect(core::rect<s32>());
    EXPECT_EQ(board->getTextureCoords(), core::rect<f32>(0, 0, 1, 1)) << "an empty rectangle shows it whole";
}

// A beam's band runs from its start to its end in its node's space, across the view, as wide as asked.
TEST_F(NodeGeometry, BeamsSpanTheirEndsAcrossTheView)
{
    scene::ISceneNode* parent = device->getSceneManager()->addEmptySceneNode();
    parent->setPosition({10, 0, 0});
    scene::CBeamNode* beam = scene::addBeamNode(device->getSceneManager(), parent, {0, 0, 0}, {4, 0, 0}, -1, 2.f);
    parent->updateAbsolutePosition();
    beam->updateAbsolutePosition();
    core::vector3df at[4];
    beam->corners({12, 0, -10}, 2.f, at);
    EXPECT_TRUE(((at[0] + at[1]) * 0.5f).equals({10, 0, 0}));
    EXPECT_TRUE(((at[2] + at[3]) * 0.5f).equals({14, 0, 0}));
    EXPECT_NEAR(at[0].getDistanceFrom(at[1]), 2.f, 1e-5f);
    EXPECT_NEAR(at[0].Z, 0.f, 1e-5f) << "the band faces a camera straight in front";
    EXPECT_TRUE(beam->getBoundingBox().isPointInside({4, 0, 0}));
}

} // namespace

// A mesh node whose placed box lies wholly outside the view is not drawn, although the engine's test (the box against
// the bounds of the whole view) passes it; its children are still drawn where they are in view. The camera sees 96.9
// units to either side and 72.7 up and down at z = 0.
TEST_F(NodeGeometry, MeshesBesideTheViewAreNotDrawnButTheirChildrenAre)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene->addCameraSceneNode(nullptr, {0, 0, -100}, {0, 0, 0});
    scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh({2, 2, 2}); // twelve triangles
    const struct {
        const char* what;
        core::vector3df at;
        f32 scale;
        bool culled; // by the scene
        u32 drawn;   // cubes
    } cases[] = {
        {"in the middle", {0, 0, 0}, 1, true, 1},
        {"beside the view", {150, 0, 0}, 1, true, 0},
        {"above it", {0, 120, 0}, 1, true, 0},
        {"its centre just outside, a corner inside", {97.6f, 0, 0}, 1, true, 1},
        {"beside it, but scaled up to reach in", {150, 0, 0}, 60, true, 1},
        {"far away beside it", {-2500, 0, 2000}, 1, true, 0},
        {"beside it, never culled", {150, 0, 0}, 1, false, 1},
    };
    video::IVideoDriver* driver = device->getVideoDriver();
    for (const auto& c : cases) {
        scene::CMeshNode* node = scene::addMeshNode(scene, cube, nullptr);
        node->setPosition(c.at);
        node->setScale({c.scale, c.scale, c.scale});
        if (!c.culled)
            node->setAutomaticCulling(scene::EAC_OFF);
        // A child brought back into the middle of the view.
        scene::CMeshNode* child = scene::addMeshNode(scene, cube, node);
        child->setPosition(-c.at / c.scale);
        driver->beginScene(true, true, video::SColor(0));
        scene->drawAll();
        driver->endScene();
        EXPECT_EQ(driver->getPrimitiveCountDrawn(0), (c.drawn + 1) * 12u) << c.what;
        node->remove();
    }
    cube->drop();
}
