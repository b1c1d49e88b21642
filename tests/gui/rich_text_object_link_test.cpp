// Object links of rich text on the null driver: a click selects the object, a second click puts the camera on it,
// and a link to an object that is gone does nothing.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <string>

#include "gui/IGUIExtendedText.h"
#include "render/objects/graphics_object.h"
#include "render/objects/object_factory.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"
#include "universe/object_registry.h"

using namespace irr;

namespace {

// One object with its graphics is registered for each test, and clicks go through the GUI
// environment as a user's would.
class ObjectLinks : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The link is global, so the one in place is remembered before the installation and put
        // back in TearDown.
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        object = new qvtest::CountingObject();
        object->radius = 2;
        graphics = new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1));
        object->setGraphics(graphics);
        // This radius differs from the object's 2, so the camera distance of 5 * 4 = 20 shows
        // which of the two is used.
        graphics->radius = 4;
        gui = device->getGUIEnvironment();
    }
    void TearDown() override
    {
        cameraFollowObject(renderState.orbitCamera, nullptr, false);
        // The camera holds a counted reference. If it still has one after being told to follow
        // nothing, it is given back here, before the graphics are removed.
        if (renderState.orbitCamera.followed) {
            renderState.orbitCamera.followed->drop();
            renderState.orbitCamera.followed = nullptr;
        }
        selectOnly(nullptr);
        graphics->remove(true);
        object->kill(true);
        clearObjectRegistry();
        graphicsLink.install(previousLink);
        // The base goes last, because it owns the device that the steps above still use.
        RenderTest::TearDown();
    }

    void click(const gui::IGUIExtendedText* text, u32 link)
    {
        // Link areas are relative to the text, while mouse events carry screen positions.
        const core::vector2di at = (text->getLink(link).area + text->getAbsolutePosition().UpperLeftCorner).getCenter();
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.X = at.X;
        e.MouseInput.Y = at.Y;
        e.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
        gui->postEventFromUser(e);
        e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
        gui->postEventFromUser(e);
    }

    GraphicsLink* previousLink = nullptr;
    qvtest::CountingObject* object = nullptr;
    graphicsObject* graphics = nullptr;
    gui::IGUIEnvironment* gui = nullptr;
};

TEST_F(ObjectLinks, AClickSelectsTheObjectAndASecondPutsTheCameraOnIt)
{
    gui::IGUIExtendedText* text = gui::createExtendedText(gui, nullptr, {10, 10, 400, 30});
    // Only one object was made, so the UID 1000 higher names nothing. Links are numbered in markup
    // order: 0 is the object, 1 the missing one.
    const std::wstring markup = L"#link:o" + std::to_wstring(object->getUID()) + L"#Scout#link# #link:o" +
                                std::to_wstring(object->getUID() + 1000) + L"#gone#link#";
    text->setText(markup.c_str());
    ASSERT_EQ(text->getLinkCount(), 2u);

    // The missing object comes first, while the selection is still empty; after the other click an
    // unwanted selection could go unnoticed.
    click(text, 1);
    EXPECT_EQ(getSelectedObjectCount(), 0u) << "an object that is gone: nothing";
    click(text, 0);
    EXPECT_EQ(getSoleSelected(), graphics);
    EXPECT_EQ(renderState.orbitCamera.followed, nullptr);
    EXPECT_EQ(gui->getFocus(), nullptr) << "the focus is given up";
    click(text, 0);
    EXPECT_EQ(renderState.orbitCamera.followed, graphics) << "already selected: the camera follows it";
    EXPECT_FLOAT_EQ(renderState.orbitCamera.distance, 5.f * graphics->radius) << "at the standard viewing distance";
}

}
