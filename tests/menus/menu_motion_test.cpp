// The menu scene's motion in screen pixels, which decides when the cached backdrop is drawn again: a piece moved by
// a known offset at a known depth reports the pixels a pinhole camera gives; what is behind the camera or off the
// screen does not count; a light that turns counts on the lit meshes.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <cmath>

#include "menus/internal/menu_motion.h"

namespace {

using irr::core::vector3df;

// The menu's camera: at the origin looking along +X, 60 degrees high, on 1280 x 1024 pixels.
class MenuMotionTest : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL, screen);
        ASSERT_NE(device, nullptr);
        scene = device->getSceneManager();
        camera = scene->addCameraSceneNode(nullptr, {0, 0, 0}, {1, 0, 0});
        camera->setNearValue(1);
        camera->setFarValue(5000);
        camera->setAspectRatio(1.25f);
        camera->setFOV(irr::core::degToRad(60.f));
    }
    void TearDown() override
    {
        if (device)
            device->drop();
    }

    irr::scene::IMeshSceneNode* cubeAt(const vector3df& at)
    {
        irr::scene::IMeshSceneNode* cube = scene->addCubeSceneNode(1, nullptr, -1, at);
        cube->updateAbsolutePosition();
        return cube;
    }
    static void move(irr::scene::ISceneNode* node, const vector3df& to)
    {
        node->setPosition(to);
        node->updateAbsolutePosition();
    }
    float moved() const { return motion.pixelsMoved(menuViewOf(*camera, screen)); }

    // Pixels per unit sideways at a depth of one: half the screen's height over tan(30 degrees).
    const float focal = 512.f / std::tan(irr::core::degToRad(30.f));
    const irr::core::dimension2du screen{1280, 1024};
    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ISceneManager* scene = nullptr;
    irr::scene::ICameraSceneNode* camera = nullptr;
    MenuMotion motion;
};

TEST_F(MenuMotionTest, MeasuresTheLargestScreenMotionOfAFollowedMesh)
{
    struct Case {
        const char* what;
        vector3df from, to;
        float pixels; // expected, within 2 %
    };
    // The cube's nearest face lies half a unit nearer than its centre, so its vertices move the most.
    const Case cases[] = {
        {"unmoved", {10, 0, 0}, {10, 0, 0}, 0},
        {"sideways a tenth of a unit at depth 10", {10, 0, 0}, {10, 0, 0.1f}, 0.1f * focal / 9.5f},
        {"upwards a hundredth at depth 20: under a pixel", {20, 0, 0}, {20, 0.01f, 0}, 0.01f * focal / 19.5f},
        {"behind the camera", {-10, 0, 0}, {-10, 0, 3}, 0},
        {"far off the screen's side", {10, 0, 40}, {10, 0, 41}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        irr::scene::IMeshSceneNode* cube = cubeAt(c.from);
        motion.addMesh(cube, false);
        motion.noteDrawn();
        move(cube, c.to);
        EXPECT_NEAR(moved(), c.pixels, 0.02f * c.pixels + 1e-4f);
        motion.noteDrawn();
        EXPECT_EQ(moved(), 0.f) << "drawn again: nothing has moved since";
        motion.clear();
        cube->remove();
    }
}

TEST_F(MenuMotionTest, ABillboardCountsItsCentreAndItsChangeOfSize)
{
    irr::scene::IBillboardSceneNode* glow = scene->addBillboardSceneNode(nullptr, {300, 300}, {300, 0, 0});
    glow->updateAbsolutePosition();
    motion.addBillboard(glow, 300);
    motion.noteDrawn();
    move(glow, {290, 0, 0}); // straight towards the camera: the centre stays, the square grows
    EXPECT_NEAR(moved(), 150 * focal * (1 / 290.f - 1 / 300.f), 0.05f);
}

TEST_F(MenuMotionTest, ATurningLightMovesTheLitMeshesOnly)
{
    irr::scene::IMeshSceneNode* lit = cubeAt({10, 0, 0});
    irr::scene::IMeshSceneNode* unlit = cubeAt({10, 0, 0});
    irr::scene::ILightSceneNode* light = scene->addLightSceneNode(nullptr, {10, 100, 0});
    light->updateAbsolutePosition();
    const float radius = std::sqrt(3.f) * 0.5f; // the cube's corner
    const float turn = irr::core::degToRad(1.f);
    for (const bool isLit : {true, false}) {
        SCOPED_TRACE(isLit ? "lit" : "unlit");
        motion.addMesh(isLit ? lit : unlit, isLit);
        motion.setLight(light);
        move(light, {10, 100, 0});
        motion.noteDrawn();
        move(light, {10, 100 * std::cos(turn), 100 * std::sin(turn)}); // a degree round the cube's centre
        EXPECT_NEAR(moved(), isLit ? turn * radius * focal / (10 - radius) : 0.f, 0.01f);
        motion.clear();
    }
}

}
