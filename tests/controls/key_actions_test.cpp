// The named key actions: their order, speed steps, pause, rate keys, screenshots' names and the explore choice.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/session_state.h"
#include "controls/internal/explore_targets.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/foundation_state.h"
#include "foundation/user_folders.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "tests/universe/universe_fixture.h"
#include "tests/support/temp_home.h"

namespace {

// Runs key actions by name, as a key binding would, and checks what they change in the shared
// application, settings and camera state. The speed steps and the explore choice are also tested
// as plain functions, without the fixture. A call with KF_Pressed is a press and one with 0 a
// release, so many tests send both to show which of them acts. Because the state is global, tests
// set their own starting values, and some put the old ones back.
bool runAction(const wchar_t* name, uint8_t flags)
{
    // An unknown name gives false, the same as an action that returns false, so a false result
    // alone does not prove that the action ran.
    const NativeKeyAction* action = findKeyAction(name);
    return action && action->function(flags);
}

class KeyActions : public testing::Test {
protected:
    // The games folder is pointed into the temporary home before perUserRoot() is asked for a
    // path. The keys are emptied last because registering the actions can bind the defaults.
    void SetUp() override
    {
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        std::filesystem::create_directories(perUserRoot());
        initKeyActions();
        unbindAllKeys();
    }
    // The speed lives in the global appState, and the pause test ends at 4, which would otherwise
    // carry over into later tests.
    void TearDown() override { setGameSpeed(1); }
    qvtest::TempHome home;
};

TEST_F(KeyActions, ThirtyNineInTheirOrder)
{
    const std::vector<std::wstring>& names = keyActionNames();
    // Stops the test on a wrong count, because names[38] would read past the end of a shorter
    // list.
    ASSERT_EQ(names.size(), keyActionCount);
    EXPECT_EQ(names[0], L"screenshot");
    EXPECT_EQ(names[10], L"next_subselection");
    EXPECT_EQ(names[20], L"camera_up");
    EXPECT_EQ(names[38], L"system_plane");
    EXPECT_EQ(findKeyAction(L"Screenshot"), nullptr) << "names are case-sensitive";
}

TEST(SpeedSteps, UpAndDownFromTheEdges)
{
    const struct {
        double from;
        double faster, slower;
    } cases[] = {{0, 1, 0}, {0.03, 0.06, 0.03}, {0.5, 1, 0.25}, {1, 2, 0.5}, {2, 4, 1}, {3, 4, 2}, {10, 12, 8}};
    // Speeds double or halve at the low end, with 0.03 as the floor, and move to the next even
    // number from 2 upwards: 3 goes up to 4 and down to 2. From 0 the faster step starts at 1. 10
    // gives 12, so the upper limit is not applied here but by the setter.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(fasterSpeed(c.from, false), c.faster) << c.from;
        EXPECT_DOUBLE_EQ(slowerSpeed(c.from, false), c.slower) << c.from;
    }
    // With the second argument true the step jumps straight to the end of the range, whatever the
    // starting speed.
    EXPECT_DOUBLE_EQ(fasterSpeed(0.2, true), 10);
    EXPECT_DOUBLE_EQ(slowerSpeed(7, true), 0.03);
}

TEST_F(KeyActions, StepsGoThroughTheClampingSetterAndPauseRestores)
{
    setGameSpeed(1);
    std::vector<double> seen;
    for (int i = 0; i < 6; ++i) {
        runAction(L"faster", KF_Pressed);
        seen.push_back(appState.gameSpeedFactor.load());
    }
    // The sixth press asks for 12, and the setter holds it at 10.
    EXPECT_EQ(seen, (std::vector<double>{2, 4, 6, 8, 10, 10}));
    runAction(L"faster", 0);
    EXPECT_DOUBLE_EQ(appState.gameSpeedFactor.load(), 10) << "releases do nothing";
    setGameSpeed(1);
    // Five halvings take 1 to 0.03125; the two further presses leave it there.
    for (int i = 0; i < 7; ++i)
        runAction(L"slower", KF_Pressed);
    EXPECT_DOUBLE_EQ(appState.gameSpeedFactor.load(), 0.03125);

    setGameSpeed(4);
    // Pause returns false even though it acts, so the speed has to be checked to see its effect.
    EXPECT_FALSE(runAction(L"pause", KF_Pressed));
    EXPECT_DOUBLE_EQ(appState.gameSpeedFactor.load(), 0);
    runAction(L"pause", 0);
    EXPECT_DOUBLE_EQ(appState.gameSpeedFactor.load(), 0) << "the release does not resume";
    // A second press brings back 4, the speed before the pause, not the normal 1.
    runAction(L"pause", KF_Pressed);
    EXPECT_DOUBLE_EQ(appState.gameSpeedFactor.load(), 4);
}

TEST_F(KeyActions, ARateKeyReleaseLeavesAnotherKeysRate)
{
    renderState.orbitCamera.moveRates = {};
    // The opposite key overwrites the rate instead of adding to it: -1 becomes 1, not 0. A release
    // clears the field if it still holds that key's own rate, so the right key resets 1 to 0 and
    // the later release of the left key finds no -1 to clear.
    runAction(L"camera_left", KF_Pressed);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.moveRates.X, -1);
    runAction(L"camera_right", KF_Pressed);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.moveRates.X, 1);
    runAction(L"camera_right", 0);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.moveRates.X, 0);
    runAction(L"camera_left", 0);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.moveRates.X, 0) << "camera_left no longer held the field";

    renderState.orbitCamera.worldMoveRates = {};
    runAction(L"camera_world_forward", KF_Pressed);
    // The release now finds 0.5 instead of the rate its press wrote, so it must leave the field
    // alone.
    renderState.orbitCamera.worldMoveRates.Z = 0.5f; // the edge scroll took over
    runAction(L"camera_world_forward", 0);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.worldMoveRates.Z, 0.5f);
    renderState.orbitCamera.worldMoveRates = {};
}

TEST_F(KeyActions, SystemPlaneTogglesAndRemembersTheMode)
{
    // Starting from 2 tells a remembered mode from a plain switch between 0 and 1: the presses go
    // 2, 0, 2, and the release in between must not count as a toggle.
    configSettings.iSystemPlaneMode = 2;
    runAction(L"system_plane", KF_Pressed);
    EXPECT_EQ(configSettings.iSystemPlaneMode, 0);
    runAction(L"system_plane", 0);
    EXPECT_EQ(configSettings.iSystemPlaneMode, 0);
    runAction(L"system_plane", KF_Pressed);
    EXPECT_EQ(configSettings.iSystemPlaneMode, 2);
}

TEST_F(KeyActions, ScreenshotsTakeTheFirstFreeNumber)
{
    const std::string folder = perUserRoot() + "shots/";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(nextScreenshotPath(folder), folder + "ScreenShot0001.png");
    // The files hold no image data; it is their names that take the numbers.
    for (const char* name : {"ScreenShot0001.png", "ScreenShot0003.png", "ScreenShot0004.png"})
        std::ofstream(folder + name) << "x";
    EXPECT_EQ(nextScreenshotPath(folder), folder + "ScreenShot0002.png") << "a gap is filled first";
    std::ofstream(folder + "ScreenShot0002.png") << "x";
    EXPECT_EQ(nextScreenshotPath(folder), folder + "ScreenShot0005.png");
    EXPECT_FALSE(runAction(L"screenshot", KF_Pressed)) << "no driver: no file";
}

// The camera's two fixed views: a tilt of 40 or 1 degrees at a distance of 600, in either camera kind.
TEST_F(KeyActions, CameraResetAndTopDownSetTheTiltAndDistance)
{
    // The whole camera is copied and put back at the end, since the cases overwrite several fields
    // of the shared one.
    const OrbitCamera saved = renderState.orbitCamera;
    struct Case {
        const wchar_t* action;
        bool freeform;
        float pitch; // the angle camera's wanted pitch: the tilt minus 90
    };
    // A tilt of 40 gives a pitch of 40 - 90 = -50, and a tilt of 1 gives -89. The freeform cases
    // compare orientations instead, so their pitch of 0 is not used.
    for (const Case& c : {Case{L"camera_reset", false, -50.f}, Case{L"camera_topdown", false, -89.f},
                          Case{L"camera_reset", true, 0}, Case{L"camera_topdown", true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.action << (c.freeform ? " freeform" : ""));
        renderState.orbitCamera.freeform = c.freeform;
        // Distance, angles and orientation start away from the expected results, so an action that
        // changes nothing cannot pass.
        renderState.orbitCamera.distance = 123.f;
        renderState.orbitCamera.targetPitch = renderState.orbitCamera.targetYaw = 7.f;
        renderState.orbitCamera.targetOrientation = irr::core::quaternion();
        EXPECT_FALSE(runAction(c.action, 0)) << "the release does nothing";
        EXPECT_FLOAT_EQ(renderState.orbitCamera.distance, 123.f);
        EXPECT_TRUE(runAction(c.action, KF_Pressed));
        EXPECT_FLOAT_EQ(renderState.orbitCamera.distance, 600.f);
        OrbitCamera expected;
        expected.freeform = c.freeform;
        // "camera_" has seven letters, so index 7 is the 'r' of camera_reset or the 't' of
        // camera_topdown, which picks the tilt of 40 or 1.
        cameraSetTopDown(expected, c.action[7] == L'r' ? 40.f : 1.f);
        if (c.freeform) {
            EXPECT_TRUE(renderState.orbitCamera.targetOrientation.equals(expected.targetOrientation));
            // Guards against both sides being the untouched identity rotation, which would make
            // the comparison above pass for nothing.
            EXPECT_FALSE(renderState.orbitCamera.targetOrientation.equals(irr::core::quaternion()));
        } else {
            EXPECT_FLOAT_EQ(renderState.orbitCamera.targetPitch, c.pitch);
            EXPECT_FLOAT_EQ(renderState.orbitCamera.targetYaw, -90.f);
        }
    }
    renderState.orbitCamera = saved;
}

// zoom_to_object follows the first selected object (in the selection's order) at five times its radius, only
// without modifiers.
TEST_F(KeyActions, ZoomToObjectFollowsTheFirstSelectedObject)
{
    // The null driver supplies a scene manager for the nodes without opening a window.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    auto* one = new qvtest::CountingObject();
    auto* two = new qvtest::CountingObject();
    for (generic_object* object : {one, two})
        object->setGraphics(new graphicsObject(object, device->getSceneManager()->addEmptySceneNode()));
    sceneGraphics(one->getGraphics())->radius = 7;
    sceneGraphics(two->getGraphics())->radius = 50;
    renderState.orbitCamera.distance = 10;

    EXPECT_TRUE(runAction(L"zoom_to_object", KF_Pressed)) << "nothing selected: nothing to follow";
    EXPECT_EQ(renderState.orbitCamera.followed, nullptr);
    selectOnly(sceneGraphics(one->getGraphics()));
    addToSelection(sceneGraphics(two->getGraphics()));
    EXPECT_FALSE(runAction(L"zoom_to_object", 0));
    EXPECT_FALSE(runAction(L"zoom_to_object", KF_Pressed | KF_Shift));
    EXPECT_EQ(renderState.orbitCamera.followed, nullptr) << "with a modifier nothing happens";
    EXPECT_TRUE(runAction(L"zoom_to_object", KF_Pressed));
    // The expected object is read back from the selection instead of being assumed, so the
    // distance may be 5 * 7 = 35 or 5 * 50 = 250.
    graphicsObject* first = getSelectedAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(renderState.orbitCamera.followed, first);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.distance, 5 * first->radius);

    // The camera and the selection let go of the graphics before these are removed, so neither
    // global keeps a pointer to a removed object. The device is dropped last because its scene
    // manager holds the nodes.
    cameraStopFollowing(renderState.orbitCamera);
    selectOnly(nullptr);
    for (generic_object* object : {one, two}) {
        object->getGraphics()->remove(true);
        object->kill(true);
    }
    device->drop();
}

TEST(ExploreTargets, FourShipsTwoSystemsTwoOrders)
{
    // The second argument is a squared distance, so these are systems 400 and 100 units away.
    const float far = exploreWeight(0, 400 * 400), near = exploreWeight(0, 100 * 100);
    EXPECT_GT(near, far);
    EXPECT_EQ(exploreWeight(1, 10), 0.f) << "explored";
    EXPECT_GT(exploreWeight(0, 0), 0.f) << "a ship at a system's centre";

    // The weights alone decide, so the candidates need no real systems. 0 and 0.05 drop out, and
    // the remaining two are sorted heaviest first: near, then far.
    std::vector<ExploreCandidate> systems{{nullptr, far}, {nullptr, 0}, {nullptr, near}, {nullptr, 0.05f}};
    const std::vector<ExploreCandidate> best = bestExploreTargets(systems, 4);
    ASSERT_EQ(best.size(), 2u) << "explored and light systems left out";
    EXPECT_EQ(best[0].weight, near);

    // The result has one entry per ship: an index into `best`, or -1 for no target. Ships are
    // served in order and each target is given once, so with two targets the third and fourth ship
    // get -1.
    EXPECT_EQ(assignExploreTargets({true, true, true, true}, best), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(assignExploreTargets({false, true, false, true}, best), (std::vector<int>{-1, 0, -1, 1}))
        << "only own ships with a handler take a system";
    // The second argument caps the list: two systems qualify, one is returned.
    EXPECT_EQ(bestExploreTargets(systems, 1).size(), 1u);
}

}
