// The orbit camera on the null driver: smoothing by a fixed dt, the turns it refuses, zoom and follow bounds, the
// pan limit, shake, and its save section at both record layouts with damaged values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/app_state.h"
#include "app/config_keys.h"
#include "app/event_handler.h"
#include "app/save_sections.h"
#include "foundation/config_file.h"
#include "foundation/random.h"
#include "foundation/save_file.h"
#include "render/internal/shell_render.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/save_part_files.h"
#include "tests/universe/universe_fixture.h"
#include "render/objects/object_factory.h"
#include "universe/graphics_link.h"
#include "universe/object_registry.h"

using namespace irr;

namespace {

// NaN compares unequal even to itself, so the checks below never look for it directly: they use
// isfinite or compare with the value that replaces it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A universe object with plain graphics (an empty node) at a place, of a radius.
struct Thing {
    // Both the object's position and the node's are set, since the camera follows the graphics.
    // The node's absolute position is refreshed by hand because setPosition changes only the
    // relative one, and no frame is drawn here to do it.
    Thing(scene::ISceneManager* scene, const core::vector3df& at, float radius)
    {
        object = new qvtest::CountingObject();
        object->position = at;
        graphics = new graphicsObject(object, scene->addEmptySceneNode(nullptr, -1));
        graphics->getNode()->setPosition(at);
        graphics->getNode()->updateAbsolutePosition();
        graphics->radius = radius;
        object->setGraphics(graphics);
    }
    ~Thing()
    {
        // The graphics are taken down while the object's field still refers to them, so this
        // pointer is used before the kill gives that reference up.
        graphics->remove(true);
        object->kill(true); // drops the graphics field's reference, then the world's
    }
    qvtest::CountingObject* object;
    graphicsObject* graphics;
};

// Gives each test its own OrbitCamera and an engine camera node that starts 100 units from the
// origin, looking along +Z. Tests bind the two themselves, since the choice between angle and
// freeform mode is made before the binding.
class OrbitCameraTest : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        registerThreadRandom();
        // Read before the install below replaces it, so that TearDown can put the former link back
        // for later tests.
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink(); // the graphics field counts through it
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        scene = device->getSceneManager();
        node = scene->addCameraSceneNode(nullptr, {0, 0, -100}, {0, 0, 0}, -1);
        // Without this extra reference the node could be gone once the camera unbinds, and the
        // drop in TearDown would touch a dead object.
        node->grab(); // the test removes it when it unbinds
    }
    void TearDown() override
    {
        // Unbinding comes first, while the test's reference still keeps the node alive. The link
        // is put back only after the registry is cleared, so any graphics field that goes with an
        // object still has the link it counts through.
        setCameraNode(camera, nullptr);
        node->drop();
        clearObjectRegistry();
        graphicsLink.install(previousLink);
        RenderTest::TearDown();
    }
    // An angle-mode camera bound to the node, settled where the node looks.
    void bindAngleMode()
    {
        camera.freeform = false;
        setCameraNode(camera, node);
    }

    scene::ISceneManager* scene = nullptr;
    scene::ICameraSceneNode* node = nullptr;
    // The tests' own camera. The save tests work on renderState.orbitCamera instead, because that
    // is the one the save section reads and writes.
    OrbitCamera camera;
    GraphicsLink* previousLink = nullptr;
};

// The share of a gap that stays is 0.0004 to the power of dt, so at dt = 0 it is 1 and nothing
// moves. By the same formula two steps of 0.125 leave as much as one of 0.25, which keeps the
// motion independent of the frame rate.
TEST_F(OrbitCameraTest, ZeroTimeMovesNothingAndAQuarterSecondClosesEightySixPercentOfEachGap)
{
    bindAngleMode();
    camera.currentYaw = 10;
    camera.targetYaw = 50;
    camera.currentPitch = -20;
    camera.targetPitch = 20;
    camera.destination = {100, 0, 0};
    camera.distance = 200;
    camera.shake = 0.5f;
    updateCamera(camera, 0); // k = 0 moves nothing, the shake stays (its offset of the target is redrawn)
    EXPECT_FLOAT_EQ(camera.currentYaw, 10);
    EXPECT_FLOAT_EQ(camera.currentPitch, -20);
    EXPECT_FLOAT_EQ(camera.shake, 0.5f);
    // A shake would add a random offset to the target in the next update, and the remaining gaps
    // could no longer be computed.
    camera.shake = 0;
    // The starting target and distance are measured on the node after the zero step, because the
    // shake in that step may have shifted the target.
    const core::vector3df targetBefore = node->getTarget();
    const float distanceBefore = node->getAbsolutePosition().getDistanceFrom(targetBefore);

    updateCamera(camera, 0.25f);
    // 0.0004 to the power 0.25 is the square root of 0.02, or 0.1414. The yaw gap of 40 shrinks to
    // 5.66, so yaw ends near 44.34 and pitch near 14.34.
    const double left = std::pow(0.0004, 0.25); // about 0.1414 of each gap stays
    EXPECT_NEAR(camera.currentYaw, 50 - 40 * left, 1e-3);
    EXPECT_NEAR(camera.currentPitch, 20 - 40 * left, 1e-3);
    // Nothing is followed here, so the destination alone is the point the view closes in on.
    const core::vector3df wanted = camera.destination;
    EXPECT_NEAR(node->getTarget().getDistanceFrom(wanted), targetBefore.getDistanceFrom(wanted) * left, 1e-2);
    EXPECT_NEAR(camera.currentDistance, 200 - (200 - distanceBefore) * left, 1e-2);
    EXPECT_NEAR(node->getAbsolutePosition().getDistanceFrom(node->getTarget()), camera.currentDistance, 1e-2);
    EXPECT_GT(camera.screenScale, 0);
}

// The yaw bound is measured between the wanted and the shown yaw, not from zero: a turn that would
// leave the wanted yaw more than 90 degrees ahead is dropped. Pitch has fixed ends at 80 and -80
// and is clamped to them instead.
TEST_F(OrbitCameraTest, AngleModeRefusesAYawBeyondNinetyDegreesWholeAndClampsPitch)
{
    bindAngleMode();
    // With a sensitivity of 1 the rates in the table read directly as degrees.
    camera.yawSensitivity = camera.pitchSensitivity = 1;
    const struct {
        float shown, wanted, rate, expected;
    } yaws[] = {
        {0, 80, 10, 90},        // lands exactly on the bound: taken
        {0, 85, 10, 85},        // would run 95 ahead: refused whole, not clamped to 90
        {0, -85, -10, -85},     // the other side too
        {170, 175, 10, -175},   // wraps round through 180
        {0, 0, 40, 25},         // one turn is at most 25 degrees
        {-170, 100, 0, 100},    // a wanted yaw already far ahead stays (the turn of 0 is checked, refused)
    };
    // Both yaws are set afresh for each row, and no update runs, so the shown yaw stays put while
    // the wanted one is turned. In the wrapping row 175 + 10 = 185 becomes -175, which is still
    // only 15 degrees ahead of 170.
    for (const auto& c : yaws) {
        camera.currentYaw = c.shown;
        camera.targetYaw = c.wanted;
        cameraYaw(camera, c.rate);
        EXPECT_FLOAT_EQ(camera.targetYaw, c.expected) << c.shown << " " << c.wanted << " " << c.rate;
    }

    // 75 + 20 = 95 is cut to 80. Top-down writes its pitch directly as -90 plus the tilt, here
    // -89, which lies outside the range that turns keep; the following turn gives -88.5 and is
    // clamped to -80.
    camera.targetPitch = 75;
    cameraPitch(camera, 20);
    EXPECT_FLOAT_EQ(camera.targetPitch, 80);
    cameraSetTopDown(camera, 1);
    EXPECT_FLOAT_EQ(camera.targetPitch, -89);
    EXPECT_FLOAT_EQ(camera.targetYaw, -90);
    cameraPitch(camera, 0.5f); // the next turn brings it back inside
    EXPECT_FLOAT_EQ(camera.targetPitch, -80);
    cameraRoll(camera, 10); // angle mode has no roll
    EXPECT_EQ(node->getUpVector(), core::vector3df(0, 1, 0));
}

// Controls read from a damaged settings file: a drag turns, pans and moves the camera, and it stays finite in both
// modes (a sensitivity or speed read as infinity made it NaN, and NaN ended in an integer conversion).
TEST_F(OrbitCameraTest, ADragStaysFiniteWhateverTheControlsSettingsHold)
{
    // Larger than the biggest float, about 3.4e38, so narrowing it to float gives infinity.
    // Infinity times zero is NaN, which is why the drag below includes rates of 0 as well as real
    // moves.
    const std::string huge = "1000000000000000000000000000000000000000000000"; // 1e45
    for (const std::string& value : {huge, "-" + huge, std::string("NaN"), std::string("inf")}) {
        for (const bool freeform : {false, true}) {
            SCOPED_TRACE(value + (freeform ? " freeform" : " angles"));
            ConfigFile file;
            file.parse("[Controls]\nfVerticalSensitivity = " + value + "\nfHorizontalSensitivity = " + value
                       + "\nfMoveSpeed = " + value + "\nfPanSpeed = " + value + "\nfZoomSpeed = " + value + "\n");
            const ConfigSettings keys = readConfigKeys(file, ConfigReadContext{});
            // The previous round's update moved the node, so its position and target are put back
            // and the camera is made new. Otherwise a bad value from one round could show up in
            // the next.
            node->setPosition({0, 0, -100});
            node->setTarget({0, 0, 0});
            camera = OrbitCamera();
            setCameraControls(camera, freeform, keys.fVerticalSensitivity, keys.fHorizontalSensitivity,
                              keys.fZoomSpeed, keys.fMoveSpeed, keys.fPanSpeed);
            setCameraNode(camera, node);
            // A drag step: the mouse moved in one axis only (the other's rate is 0), then a frame.
            cameraYaw(camera, 0);
            cameraPitch(camera, 3);
            cameraPan(camera, 2, 0);
            cameraMoveForward(camera, 1);
            cameraZoom(camera, 0.5f);
            camera.moveRates = {1, 0, 0};
            updateCamera(camera, 0.25f);
            const core::vector3df at = node->getAbsolutePosition();
            EXPECT_TRUE(std::isfinite(at.X) && std::isfinite(at.Y) && std::isfinite(at.Z));
            EXPECT_TRUE(std::isfinite(camera.distance));
            EXPECT_TRUE(std::isfinite(camera.targetYaw) && std::isfinite(camera.targetPitch));
        }
    }
}

// The dot product of two unit quaternions is the cosine of half the angle between them. At 175
// degrees the half angle is 87.5 and the turn is taken; at 200 it is 100, past the limit of 90,
// and the turn is refused.
TEST_F(OrbitCameraTest, FreeformRefusesATurnOfNinetyDegreesOrMoreInQuaternionTerms)
{
    camera.freeform = true;
    setCameraNode(camera, node);
    camera.yawSensitivity = 1;
    // Steps of 25 degrees: the quaternion dot stays above 0 (acos below 90) up to 175 degrees of rotation.
    for (int step = 1; step <= 7; ++step) {
        const core::quaternion previous = camera.targetOrientation;
        cameraYaw(camera, 25);
        EXPECT_FALSE(camera.targetOrientation == previous) << "step " << step;
    }
    const core::quaternion at175 = camera.targetOrientation;
    cameraYaw(camera, 25);
    EXPECT_TRUE(camera.targetOrientation == at175) << "200 degrees ahead of the shown view";
    // No update runs in this test, so the shown orientation is still the identity and the wanted
    // one alone has turned. That makes the steps add up against a fixed view.
    EXPECT_TRUE(camera.currentOrientation == core::quaternion());
    // Freeform top-down: the engine's quaternion of (-90, tilt, -90) degrees.
    cameraSetTopDown(camera, 40);
    // Compared with a tolerance rather than exactly, as the angles pass through radians and
    // trigonometry. The tilt is the middle angle here, whereas angle mode adds it to the pitch.
    const core::quaternion expected(-90 * core::DEGTORAD, 40 * core::DEGTORAD, -90 * core::DEGTORAD);
    EXPECT_TRUE(camera.targetOrientation.equals(expected));
}

// Zooming multiplies the distance by 0.8 to the power of the steps, then applies the bounds. Five
// steps from 70 would give about 22.9, but the followed radius of 40 holds it at 60; three steps
// out from 2900000 would give about 5.66 million and stop at 3000000.
TEST_F(OrbitCameraTest, ZoomStaysWithinOneOrOneAndAHalfFollowedRadiiAndTheMaximum)
{
    bindAngleMode();
    Thing big(scene, {0, 0, 0}, 40);
    Thing small(scene, {0, 0, 0}, 0.5f);
    const struct {
        float distance, steps;
        Thing* followed;
        float expected;
    } cases[] = {
        {100, 1, nullptr, 80},           // 0.8 per step
        {100, -1, nullptr, 125},
        {100, 0, nullptr, 100},          // no steps: nothing
        {1.1f, 5, nullptr, 1},           // never below 1
        {70, 5, &big, 60},               // nor below 1.5 x a followed radius
        {1.1f, 5, &small, 1},            // 1.5 x 0.5 is below 1: the bound stays 1
        {2900000, -3, nullptr, 3000000}, // nor above the maximum
    };
    for (const auto& c : cases) {
        // The follow comes before the distance is set, because following can itself change the
        // distance.
        cameraFollowObject(camera, c.followed ? c.followed->graphics : nullptr, false);
        camera.distance = c.distance;
        cameraZoom(camera, c.steps);
        EXPECT_NEAR(camera.distance, c.expected, 1e-3) << c.distance << " " << c.steps;
    }
    // Both Things are destroyed at the end of this scope, so the camera lets go of the followed
    // one first.
    cameraStopFollowing(camera);
}

// A near follow takes the largest of the present distance, 2.5 radii and 2.5; a far one ignores
// the present distance and takes the larger of 5 radii and 2.5. For a radius of 0.1 the far
// distance would be 0.5, so 2.5 is used.
TEST_F(OrbitCameraTest, FollowingSetsTheDistanceFromTheRadiusAndDropsAtTwentyFourRadiiClamped)
{
    bindAngleMode();
    const struct {
        float radius, distanceBefore;
        bool far;
        float expected;
    } follows[] = {
        {0, 1, false, 2.5f},     // radius 0 still leaves 2.5
        {10, 1, false, 25},      // 2.5 x radius when larger
        {10, 300, false, 300},   // else the distance stays
        {10, 300, true, 50},     // far: 5 x radius even when smaller than before
        {0.1f, 300, true, 2.5f}, // at least 2.5
    };
    for (const auto& c : follows) {
        Thing thing(scene, {0, 0, 50}, c.radius);
        camera.distance = c.distanceBefore;
        cameraFollowObject(camera, thing.graphics, c.far);
        EXPECT_FLOAT_EQ(camera.distance, c.expected) << c.radius;
        // The destination is cleared so that the view centres on the object; a leftover pan would
        // show it off to one side.
        EXPECT_EQ(camera.destination, core::vector3df());
        EXPECT_EQ(camera.followed, thing.graphics);
        cameraStopFollowing(camera);
    }

    // The limit is 24 radii held between 10 and 1000: a radius of 0.1 gives 2.4 and is raised to
    // 10, 10 gives 240, and 100 gives 2400 and is cut to 1000.
    const struct {
        float radius, limit;
    } drops[] = {{0.1f, 10}, {10, 240}, {100, 1000}};
    for (const auto& c : drops) {
        Thing thing(scene, {0, 0, 0}, c.radius);
        cameraFollowObject(camera, thing.graphics, false);
        // With the object at the origin, X is the distance itself. For the radius of 10 the two
        // probes are 239.76, which keeps the object, and 240.24, which drops it.
        camera.position = {c.limit * 0.999f, 0, 0};
        checkCameraFollowRange(camera);
        EXPECT_EQ(camera.followed, thing.graphics) << "within " << c.limit;
        camera.position = {c.limit * 1.001f, 0, 0};
        checkCameraFollowRange(camera);
        EXPECT_EQ(camera.followed, nullptr) << "beyond " << c.limit;
        EXPECT_EQ(camera.destination, node->getTarget()) << "the view stays where it is";
        // Following takes a reference that the drop must give back. One still counted here would
        // outlast the Thing.
        EXPECT_EQ(thing.graphics->referenceCount(), 2) << "the camera's reference went";
    }
}

TEST_F(OrbitCameraTest, AFollowedObjectThatDiesIsDroppedByTheNextUpdate)
{
    bindAngleMode();
    auto* thing = new Thing(scene, {30, 0, 0}, 5);
    cameraFollowObject(camera, thing->graphics, true);
    updateCamera(camera, 0.1f);
    // The anchor takes the object's place at once, even after a step of only 0.1 seconds.
    EXPECT_EQ(camera.anchor, core::vector3df(30, 0, 0));
    thing->graphics->remove(true);
    updateCamera(camera, 0.1f);
    EXPECT_EQ(camera.followed, nullptr);
    // The anchor has to be cleared along with the followed object, or the view would go on being
    // placed around something that no longer exists.
    EXPECT_EQ(camera.anchor, core::vector3df());
    thing->graphics->grab(); // the destructor removes (a no-op now) and kills
    releaseGraphicsObject(thing->graphics);
    delete thing;
}

TEST_F(OrbitCameraTest, PansStopOnThePanLimitsSphereAndZeroLeavesThemUnbounded)
{
    bindAngleMode();
    camera.panSpeed = 1;
    // At 30 units a pan, 100 pans reach 3000 without a limit. With 500, the seventeenth would
    // reach 510 and is pulled back to the sphere, where the later ones leave it too.
    for (float limit : {0.f, 500.f}) {
        camera.panLimit = limit;
        camera.destination = {};
        for (int i = 0; i < 100; ++i)
            cameraPan(camera, 10, 0); // 30 units to the side each
        if (limit == 0)
            EXPECT_NEAR(camera.destination.getLength(), 3000, 0.5);
        else
            EXPECT_NEAR(camera.destination.getLength(), limit, 1e-2);
    }
    // A positive side pan moves the destination to the view's right (up x view in the engine's left-handed
    // frame); a positive forward move moves it backwards.
    camera.panLimit = 0;
    camera.destination = {};
    // With the node still at (0, 0, -100) looking at the origin, view is (0, 0, 1) and right is
    // (1, 0, 0). The pan of 1 then gives (3, 0, 0), and the move of 10 gives (3, 0, -10).
    const core::vector3df view = (node->getTarget() - node->getAbsolutePosition()).normalize();
    const core::vector3df right = node->getUpVector().crossProduct(view).normalize();
    cameraPan(camera, 1, 0);
    EXPECT_NEAR(camera.destination.getDistanceFrom(right * 3), 0, 1e-4);
    cameraMoveForward(camera, 10);
    EXPECT_NEAR(camera.destination.getDistanceFrom(right * 3 - view * 10), 0, 1e-4);
}

TEST_F(OrbitCameraTest, ShakeMovesTheTargetWithinItsShareOfTheDistanceAndFallsToAThirdPerSecond)
{
    bindAngleMode();
    camera.distance = 100;
    // Each one-second step leaves 0.0004 of a gap, so after twenty the view has settled and any
    // later movement of the target comes from the shake.
    for (int i = 0; i < 20; ++i)
        updateCamera(camera, 1);
    const core::vector3df settled = node->getTarget();
    camera.shake = 0.2f;
    updateCamera(camera, 1);
    EXPECT_NEAR(camera.shake, 0.2f * 0.333f, 1e-6);
    // The offset is at most the shake times the distance, here 0.2 x 100 = 20 units. The bound
    // uses the shake from before the update, which has since fallen to about 0.067.
    EXPECT_LE(node->getTarget().getDistanceFrom(settled), 100 * 0.2f + 1e-2);
    EXPECT_GT(node->getTarget().getDistanceFrom(settled), 0);
}

// The camera record's fields in file order, as a test lays them out by hand.
struct CameraRecord {
    float anchor[3]{}, offset[3]{}, destination[3]{};
    // Quaternions are stored as x, y, z, w, so the default is the identity rotation.
    float current[4]{0, 0, 0, 1}, target[4]{0, 0, 0, 1};
    float angles[4]{}; // yaw, pitch shown; yaw, pitch wanted (version 52 on)
    int32_t positionMode = 1, targetMode = 1;
    float distance = 100, shake = 0;
    uint32_t uid = 0;

    // Fields are appended one by one, so padding in the struct can never reach the file. The
    // record takes 104 bytes with the angles and 88 without. The commas below run strictly left to
    // right, which fixes the field order.
    std::string bytes(bool withAngles) const
    {
        std::string b;
        auto put = [&b](const void* p, size_t n) { b.append(static_cast<const char*>(p), n); };
        put(anchor, 12), put(offset, 12), put(destination, 12), put(current, 16), put(target, 16);
        if (withAngles)
            put(angles, 16);
        put(&positionMode, 4), put(&targetMode, 4), put(&distance, 4), put(&shake, 4), put(&uid, 4);
        return b;
    }
};

// The section works on the global camera, so this fixture copies it before each test and puts it
// back afterwards.
class CameraSave : public OrbitCameraTest {
protected:
    void SetUp() override
    {
        OrbitCameraTest::SetUp();
        saved = renderState.orbitCamera;
        installCameraSaveSection();
        file = (data.path() / "camera.qvs").string();
    }
    void TearDown() override
    {
        // The global camera lets go of the test's node before the saved copy overwrites it, since
        // that copy knows nothing of this binding. The base TearDown then drops the node.
        setCameraNode(renderState.orbitCamera, nullptr);
        renderState.orbitCamera = saved;
        uninstallSaveSection(SaveSectionKind::camera);
        OrbitCameraTest::TearDown();
    }
    // Writes hand-made bytes under a chosen version number, which decides whether the reader
    // expects the angles.
    void writeRecord(int32_t version, const std::string& bytes)
    {
        qvtest::writeSavePart(file, version, [&](SaveFileWriter& out) { out.write(bytes.data(), bytes.size()); });
    }
    void load()
    {
        SaveFileReader in(file);
        // The description stands ahead of the section's data and must be read first, or the record
        // would be read from the wrong place.
        in.readDescription();
        saveSection(SaveSectionKind::camera).read(in);
    }
    OrbitCamera saved;
    std::string file;
};

TEST_F(CameraSave, RoundTripsAtVersionFiftyTwoAndReadsTheShorterRecordOfFiftyOne)
{
    Thing home(scene, {40, 0, 0}, 12);
    renderState.orbitCamera.freeform = false;
    setCameraNode(renderState.orbitCamera, node);
    cameraFollowObject(renderState.orbitCamera, home.graphics, false);
    renderState.orbitCamera.offset = {1, 2, 3};
    renderState.orbitCamera.currentOrientation = core::quaternion(0.1f, 0.2f, 0.3f);
    renderState.orbitCamera.targetOrientation = core::quaternion(0.3f, 0.2f, 0.1f);
    // The four angles all differ, so two fields swapped between writing and reading would show up.
    renderState.orbitCamera.currentYaw = 11, renderState.orbitCamera.currentPitch = -12,
    renderState.orbitCamera.targetYaw = 13;
    renderState.orbitCamera.targetPitch = -14;
    renderState.orbitCamera.positionMode = camObject, renderState.orbitCamera.targetMode = camStatic;
    renderState.orbitCamera.distance = 345, renderState.orbitCamera.shake = 0.25f;
    const OrbitCamera written = renderState.orbitCamera;
    qvtest::writeSavePart(file, 52, [](SaveFileWriter& out) { saveSection(SaveSectionKind::camera).write(out); });
    // The state is changed after writing, so the checks below can pass only through the load. With
    // nothing followed any more, the object has to be found again from its stored UID.
    cameraStopFollowing(renderState.orbitCamera);
    renderState.orbitCamera.currentYaw = renderState.orbitCamera.targetYaw = 99;
    renderState.orbitCamera.offset = {};
    load();
    EXPECT_EQ(renderState.orbitCamera.offset, written.offset);
    EXPECT_TRUE(renderState.orbitCamera.currentOrientation == written.currentOrientation);
    EXPECT_TRUE(renderState.orbitCamera.targetOrientation == written.targetOrientation);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.currentYaw, 11);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.currentPitch, -12);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.targetYaw, 13);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.targetPitch, -14);
    EXPECT_EQ(renderState.orbitCamera.positionMode, camObject);
    EXPECT_EQ(renderState.orbitCamera.targetMode, camStatic);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.shake, 0.25f);
    // The followed object comes back, far: 5 x its radius, destination cleared.
    EXPECT_EQ(renderState.orbitCamera.followed, home.graphics);
    // The stored distance of 345 does not survive: following again as far sets 5 x 12 = 60.
    EXPECT_FLOAT_EQ(renderState.orbitCamera.distance, 60);
    EXPECT_EQ(renderState.orbitCamera.destination, core::vector3df());
    {
        SaveFileReader in(file);
        in.readDescription();
        // Three vectors take 36 bytes, two quaternions 32, four angles 16, and the two modes,
        // distance, shake and UID 20.
        EXPECT_EQ(in.bytesLeft(), 104u);
    }

    CameraRecord old;
    old.angles[0] = 77; // never read: version 51 has no angles
    old.distance = 250;
    old.uid = home.object->getUID();
    old.positionMode = camObjectForward;
    renderState.orbitCamera.currentYaw = 99;
    writeRecord(51, old.bytes(false));
    load();
    // With no angles in the record the wanted view becomes top-down, -90 + 40 = -50. The shown yaw
    // is left at 99, so the view glides from where it was.
    EXPECT_FLOAT_EQ(renderState.orbitCamera.targetPitch, -50) << "the standard tilt of 40";
    EXPECT_FLOAT_EQ(renderState.orbitCamera.targetYaw, -90);
    EXPECT_FLOAT_EQ(renderState.orbitCamera.currentYaw, 99);
    EXPECT_EQ(renderState.orbitCamera.positionMode, camObjectForward);
    EXPECT_EQ(renderState.orbitCamera.followed, home.graphics);
}

// One bad number resets its whole vector or quaternion, while a scalar is replaced on its own. The
// lambdas capture nothing, which lets them convert to the plain function pointers of the table;
// nan and inf are namespace constants and need no capture.
TEST_F(CameraSave, RepairsNotANumberAndHugeValuesGroupByGroup)
{
    setCameraNode(renderState.orbitCamera, node);
    const struct {
        const char* what;
        void (*damage)(CameraRecord&);
        bool (*repaired)(const OrbitCamera&);
    } cases[] = {
        {"anchor NaN", [](CameraRecord& r) { r.anchor[1] = nan; }, [](const OrbitCamera& c) { return c.anchor == core::vector3df(); }},
        {"offset huge", [](CameraRecord& r) { r.offset[0] = 2e30f; }, [](const OrbitCamera& c) { return c.offset == core::vector3df(); }},
        {"offset long", [](CameraRecord& r) { r.offset[0] = r.offset[1] = 8e29f; }, [](const OrbitCamera& c) { return c.offset == core::vector3df(); }},
        {"destination inf", [](CameraRecord& r) { r.destination[2] = inf; }, [](const OrbitCamera& c) { return c.destination == core::vector3df(); }},
        {"orientation x NaN", [](CameraRecord& r) { r.current[0] = nan; }, [](const OrbitCamera& c) { return c.currentOrientation == core::quaternion(); }},
        {"orientation w NaN", [](CameraRecord& r) { r.target[3] = nan; }, [](const OrbitCamera& c) { return c.targetOrientation == core::quaternion(); }},
        {"orientation huge", [](CameraRecord& r) { r.target[1] = 2e30f; }, [](const OrbitCamera& c) { return c.targetOrientation == core::quaternion(); }},
        {"distance NaN", [](CameraRecord& r) { r.distance = nan; }, [](const OrbitCamera& c) { return c.distance == 1000; }},
        {"distance huge", [](CameraRecord& r) { r.distance = 2e30f; }, [](const OrbitCamera& c) { return c.distance == 1000; }},
        {"shake NaN", [](CameraRecord& r) { r.shake = nan; }, [](const OrbitCamera& c) { return c.shake == 0; }},
        {"shake inf", [](CameraRecord& r) { r.shake = inf; }, [](const OrbitCamera& c) { return c.shake == 0; }},
        {"angle NaN", [](CameraRecord& r) { r.angles[3] = nan; }, [](const OrbitCamera& c) { return c.targetPitch == 0; }},
        {"UID of nothing", [](CameraRecord& r) { r.uid = 987654; }, [](const OrbitCamera& c) { return c.followed == nullptr; }},
    };
    for (const auto& c : cases) {
        CameraRecord record;
        // The neighbours of the damaged values are not zero, so a reset of the whole group can be
        // told from one of the bad component: with anchor[1] NaN, the 5 in anchor[0] must go too.
        record.anchor[0] = record.offset[2] = record.destination[1] = 5;
        record.shake = 0.5f;
        record.angles[3] = 30;
        c.damage(record);
        writeRecord(52, record.bytes(true));
        load();
        EXPECT_TRUE(c.repaired(renderState.orbitCamera)) << c.what;
        EXPECT_TRUE(std::isfinite(renderState.orbitCamera.distance)) << c.what;
    }
}

TEST_F(CameraSave, AShortRecordThrowsUnexpectedEndKeepingWhatWasRead)
{
    CameraRecord record;
    record.offset[0] = 7;
    record.distance = 123;
    const std::string bytes = record.bytes(true);
    // Anchor, offset and destination fill the first 36 bytes, which leaves 4 of the 16 that the
    // first quaternion needs.
    writeRecord(52, bytes.substr(0, 40)); // ends inside the destination
    // Cleared so that the 7 checked at the end can come only from this load.
    renderState.orbitCamera.offset = {};
    try {
        load();
        FAIL() << "a short record loaded";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 4);
    }
    // Fields are stored as they are read and not rolled back when the read fails, so the offset,
    // complete before the cut, keeps its new value.
    EXPECT_FLOAT_EQ(renderState.orbitCamera.offset.X, 7);
}

} // namespace
