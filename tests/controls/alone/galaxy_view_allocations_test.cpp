// The galaxy view's per-frame steps allocate nothing once the first frame ran: 100 frames of hover changes and
// edge scrolling, counted by this program's own operator new.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "controls/galaxy_view_input.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "tests/controls/galaxy_view_recorders.h"
#include "tests/support/counted_new.h"
#include "tests/universe/universe_fixture.h"
#include "render/objects/object_factory.h"
#include "universe/graphics_link.h"
#include "universe/object_registry.h"

namespace {

using namespace irr;

SEvent mouseMove(int x, int y)
{
    // Value initialisation zeroes the fields not set below, so the event carries a plain move with
    // no button or wheel state left to chance.
    SEvent event{};
    event.EventType = EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = EMIE_MOUSE_MOVED;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    return event;
}

TEST(GalaxyViewFrames, HoverAndEdgeScrollAllocateNothingAfterTheFirstFrame)
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    initDeviceGlobals(device);
    // The link found here is put back at the end, because the graphics link is global and outlives
    // this test.
    GraphicsLink* previousLink = graphicsLink.get();
    installUniverseGraphicsLink();
    qvtest::RecordingPlatform platform;
    qvtest::RecordingCamera camera;
    installGalaxyViewPlatform(&platform);
    installGalaxyViewCamera(&camera);
    resetGalaxyViewInput();
    std::vector<generic_object*> objects;
    std::vector<graphicsObject*> things;
    for (int i = 0; i < 3; ++i) {
        auto* object = new qvtest::CountingObject();
        auto* g = new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1));
        object->setGraphics(g);
        objects.push_back(object);
        things.push_back(g);
    }
    // Odd frames put the cursor at x 0 and even ones at 799, and the object under it steps through
    // the three, so both the edge and the hovered object change on every call. Frame 1 gives (0,
    // 301) and things[1], frame 2 gives (799, 302) and things[2].
    auto frame = [&](int n) {
        platform.at = core::position2di(n % 2 ? 0 : 799, 300 + n % 5);
        platform.under = things[size_t(n) % 3];
        onGameViewMouseEvent(mouseMove(platform.at.X, platform.at.Y));
        onWindowFocusChange();
        updateMouseOver();
        updateGameView();
    };
    // Runs before the count is read, so that what the first frame sets up is not charged to the
    // 100 that follow.
    frame(0);
    const size_t before = qvtest::allocations.load();
    for (int n = 1; n <= 100; ++n)
        frame(n);
    EXPECT_EQ(qvtest::allocations.load(), before);
    EXPECT_NE(hoveredObject(), nullptr) << "the frames hovered objects";

    resetGalaxyViewInput();
    installGalaxyViewPlatform(nullptr);
    installGalaxyViewCamera(nullptr);
    // Graphics leave before their object is killed, and the device goes last because its scene
    // manager holds their nodes.
    for (generic_object* object : objects) {
        object->getGraphics()->remove(true);
        object->kill(true);
    }
    clearObjectRegistry();
    graphicsLink.install(previousLink);
    initDeviceGlobals(nullptr);
    device->drop();
}

} // namespace
