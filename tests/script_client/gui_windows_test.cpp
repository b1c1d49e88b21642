// Script windows: the close button hides, the minimize button moves a window into the bottom row and restore puts
// it back, and windows leaving the row close its gap.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <vector>

#include "gui/script_window.h"
#include "tests/script_client/client_scripts_fixture.h"

using irr::core::recti;
using irr::gui::IGUIButton;
using irr::gui::IGUIElement;
using irr::gui::IGUIWindow;

namespace {

using qvtest::ClientScripts;

IGUIWindow* windowById(irr::gui::IGUIEnvironment* gui, int id)
{
    IGUIElement* e = gui->getRootGUIElement()->getElementFromId(id, true);
    return e && e->getType() == irr::gui::EGUIET_WINDOW ? static_cast<IGUIWindow*>(e) : nullptr;
}

// What the button sends its window when clicked.
void click(IGUIButton* button)
{
    irr::SEvent clicked{};
    clicked.EventType = irr::EET_GUI_EVENT;
    clicked.GUIEvent.Caller = button;
    clicked.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    button->getParent()->OnEvent(clicked);
}

int left(const IGUIWindow* w) { return w->getRelativePosition().UpperLeftCorner.X; }

const char* const windows = R"(
    GuiWindow@ first, second, third;
    int count = 0;
    int make(int mode) {
        GuiWindow@ w = GuiWindow(recti(100, 100, 400, 300), "w", mode, null);
        if (count == 0) @first = w; else if (count == 1) @second = w; else @third = w;
        count += 1;
        return w.getID();
    }
    int makeNeither() { return make(0); }
    int makeClose() { return make(WM_Close); }
    int makeMinimize() { return make(WM_Minimize); }
    int makeBoth() { return make(WM_Close | WM_Minimize); }
    void showFirst() { first.setVisible(true); }
    void removeSecond() { second.remove(); }
    void forgetSecond() { @second = null; }
)";

TEST_F(ClientScripts, AWindowsButtonsFollowItsModeAndCloseOnlyHides)
{
    build(false, windows);
    struct Case {
        const char* make;
        bool close, minimize;
        int minimizeRight; // the minimize button's distance from the window's right edge
    };
    const Case cases[] = {
        {"makeNeither", false, false, 0},
        {"makeClose", true, false, 0},
        {"makeMinimize", false, true, 3}, // in the corner
        {"makeBoth", true, true, 22},     // beside close
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make);
        IGUIWindow* w = windowById(gui, run(false, c.make));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getCloseButton()->isVisible(), c.close);
        EXPECT_EQ(w->getMinimizeButton()->isVisible(), c.minimize);
        EXPECT_FALSE(w->getMaximizeButton()->isVisible());
        if (c.minimize) {
            const int right = w->getMinimizeButton()->getRelativePosition().LowerRightCorner.X;
            EXPECT_EQ(w->getRelativePosition().getWidth() - right, c.minimizeRight);
        }
    }
    build(false, windows);
    IGUIWindow* w = windowById(gui, run(false, "makeClose"));
    click(w->getCloseButton());
    ASSERT_EQ(windowById(gui, w->getID()), w); // hidden, not removed
    EXPECT_FALSE(w->isVisible());
    run(false, "showFirst");
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ClientScripts, MinimizedWindowsLineUpAlongTheBottomAndCloseTheirGaps)
{
    build(false, windows);
    std::vector<IGUIWindow*> w;
    for (int i = 0; i < 3; ++i)
        w.push_back(windowById(gui, run(false, "makeBoth")));
    w[0]->setMinSize({50, 40});
    const int rowTop = 600 - (gui->getSkin()->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH) + 6);
    for (IGUIWindow* window : w)
        click(window->getMinimizeButton());
    ASSERT_EQ(irr::gui::minimizedWindowCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w[i]->getRelativePosition(), recti(150 * i, rowTop, 150 * i + 149, 600)) << i;
        EXPECT_TRUE(w[i]->getMaximizeButton()->isVisible());
        EXPECT_FALSE(w[i]->getMinimizeButton()->isVisible());
    }
    // Restoring the first brings back its place and minimum size; the others move up the row.
    click(w[0]->getMaximizeButton());
    EXPECT_EQ(w[0]->getRelativePosition(), recti(100, 100, 400, 300));
    w[0]->setRelativePosition(recti(100, 100, 110, 110)); // the minimum size holds again
    EXPECT_EQ(w[0]->getRelativePosition().getWidth(), 50);
    EXPECT_EQ(left(w[1]), 0);
    EXPECT_EQ(left(w[2]), 150);
    // A minimized window that is removed leaves the row, and one that is destroyed too.
    click(w[0]->getMinimizeButton());
    EXPECT_EQ(left(w[0]), 300);
    run(false, "removeSecond");
    ASSERT_EQ(irr::gui::minimizedWindowCount(), 2u);
    EXPECT_EQ(left(w[2]), 0);
    EXPECT_EQ(left(w[0]), 150);
    run(false, "forgetSecond"); // its last handle: the window goes
    click(w[2]->getMaximizeButton());
    ASSERT_EQ(irr::gui::minimizedWindowCount(), 1u);
    EXPECT_EQ(left(w[0]), 0);
    click(w[0]->getMaximizeButton());
    EXPECT_EQ(irr::gui::minimizedWindowCount(), 0u);
}

} // namespace
