// Tooltips leave with their windows: the hover is taken again when the hovered element leaves the screen. (The
// engine itself takes the tooltip away when the element itself is hidden or its window removed; not when the
// window is only hidden, as a script closes it.)
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "gui/hover_refresh.h"

using irr::core::recti;
using irr::gui::IGUIElement;

namespace {

struct LeaveCase {
    const char* name;
    void (*leave)(IGUIElement* window);
};

// The engine launches a tooltip after the mouse rests for its launch time; the test holds the engine's clock.
class HoverRefresh : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_TRUE(device);
        gui = device->getGUIEnvironment();
        device->getTimer()->stop();
        device->getTimer()->setTime(1000);
    }
    void TearDown() override { device->drop(); }

    void moveMouseTo(int x, int y)
    {
        device->getCursorControl()->setPosition(x, y);
        irr::SEvent move{};
        move.EventType = irr::EET_MOUSE_INPUT_EVENT;
        move.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        move.MouseInput.X = x;
        move.MouseInput.Y = y;
        gui->postEventFromUser(move);
    }
    // A frame some seconds later: the refresh the frame runs, then the drawing (which launches tooltips).
    void frameAfter(irr::u32 milliseconds)
    {
        device->getTimer()->setTime(device->getTimer()->getTime() + milliseconds);
        refreshStaleHover(gui, device->getCursorControl());
        gui->drawAll();
    }
    // A shown element of the root that shows the text: the engine's tooltip is a static text there.
    bool shownOnRoot(const wchar_t* text) const
    {
        for (IGUIElement* child : gui->getRootGUIElement()->getChildren())
            if (child->isVisible() && irr::core::stringw(text) == child->getText())
                return true;
        return false;
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* gui = nullptr;
};

TEST_F(HoverRefresh, ATooltipGoesWhenItsWindowIsHiddenUnderAStillMouse)
{
    const LeaveCase cases[] = {
        {"the window is hidden", [](IGUIElement* window) { window->setVisible(false); }},
        {"the window's parent is hidden", [](IGUIElement* window) { window->getParent()->setVisible(false); }},
    };
    for (const LeaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        IGUIElement* holder = gui->addTab({0, 0, 640, 480});
        IGUIElement* window = gui->addWindow({100, 100, 300, 300}, false, L"Research", holder);
        gui->addButton({10, 30, 60, 50}, window, -1, L"X", L"Close research");
        moveMouseTo(130, 140);
        frameAfter(5000);
        ASSERT_TRUE(shownOnRoot(L"Close research")) << "the tooltip shows while the mouse rests on the button";
        c.leave(window);
        frameAfter(5000);
        EXPECT_FALSE(shownOnRoot(L"Close research"));
        frameAfter(5000);
        EXPECT_FALSE(shownOnRoot(L"Close research")) << "and it does not come back";
        holder->remove();
        moveMouseTo(600, 10);
        frameAfter(100);
    }
}

}
