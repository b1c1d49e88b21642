// The scrollable panel, the bar and the zoom region on the null driver.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <cmath>
#include <limits>

#include "gui/IGUIBar.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/internal/CGUIBar.h"

using namespace irr;
using namespace irr::gui;

namespace {

// Each test gets its own null-driver device, so no window opens and no widget outlives the test
// that made it.
class Widgets : public testing::Test {
protected:
    void SetUp() override
    {
        device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
        ASSERT_TRUE(device);
        // The environment belongs to the device and is not grabbed here, so TearDown drops the
        // device alone.
        gui = device->getGUIEnvironment();
    }
    void TearDown() override { device->drop(); }

    IGUIPanel* panel(ScrollBarMode vertical, ScrollBarMode horizontal, bool background = false)
    {
        // The panel covers 200 by 100 pixels with its top left corner at (10, 20). The expected
        // clip edges and the choice of content sizes in the tests rest on these numbers.
        return addPanel(gui, {10, 20, 210, 120}, nullptr, 5, background, vertical, horizontal);
    }
    // A plain child element at `r`, added through the panel's child list.
    IGUIElement* child(IGUIElement* parent, const core::recti& r)
    {
        // The element is made without a parent and holds one reference. addChild takes another, so
        // the drop leaves the parent as the owner, and the returned pointer is good only while the
        // parent keeps the child.
        auto* element = new IGUIElement(EGUIET_ELEMENT, gui, nullptr, -1, r);
        parent->addChild(element);
        element->drop();
        return element;
    }
    // Positive amounts scroll a panel back towards the start or zoom a region in; negative ones do
    // the reverse. The position matters to the zoom region, which takes the default of (0, 0) in
    // these tests.
    static SEvent wheel(f32 amount, s32 x = 0, s32 y = 0)
    {
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = EMIE_MOUSE_WHEEL;
        e.MouseInput.Wheel = amount;
        e.MouseInput.X = x;
        e.MouseInput.Y = y;
        return e;
    }

    IrrlichtDevice* device = nullptr;
    IGUIEnvironment* gui = nullptr;
};

// The engine's own scroll bars keep their own methods beside ours: a class of ours named like one the engine library
// exports would take over its methods in every engine scroll bar.
TEST_F(Widgets, EngineScrollBarsKeepTheirOwnMethodsBesideOurs)
{
    IGUIPageScrollBar* ours = addPageScrollBar(gui, false, {0, 0, 16, 100}, nullptr, -1);
    // The two bars get different ranges and positions, and both are read only after both were set.
    // Our 120 lies beyond the engine bar's maximum of 100, so a mix-up of the methods would show
    // in the values.
    ours->setMax(300);
    ours->setPos(120);
    IGUIScrollBar* engines = gui->addScrollBar(false, {20, 0, 36, 100}, nullptr, -1);
    engines->setMax(100);
    engines->setPos(42);
    EXPECT_EQ(engines->getMax(), 100);
    EXPECT_EQ(engines->getPos(), 42);
    EXPECT_EQ(ours->getPos(), 120);
}

TEST_F(Widgets, APanelShowsEachBarByItsModeAndTheChildrensExtent)
{
    struct Case {
        ScrollBarMode vertical, horizontal;
        core::recti content;
        bool verticalShown, horizontalShown;
    };
    // Against a panel of 200 by 100, content 300 high needs the vertical bar and content 400 wide
    // the horizontal one, while 150 by 50 needs neither. The last two cases show that the fixed
    // modes ignore the content's size.
    for (const Case& c : {Case{SBM_Auto, SBM_Auto, {0, 0, 150, 300}, true, false},
                          Case{SBM_Auto, SBM_Auto, {0, 0, 150, 50}, false, false},
                          Case{SBM_Auto, SBM_Auto, {0, 0, 400, 50}, false, true},
                          Case{SBM_Visible, SBM_Visible, {0, 0, 20, 20}, true, true},
                          Case{SBM_Invisible, SBM_Invisible, {0, 0, 900, 900}, false, false}}) {
        IGUIPanel* p = panel(c.vertical, c.horizontal);
        EXPECT_TRUE(p->getVerticalScrollBar()->isVisible()) << "a new panel shows both bars";
        EXPECT_TRUE(p->getHorizontalScrollBar()->isVisible());
        // Adding the child is enough to settle which bars show; no update call is needed between
        // this and the checks.
        child(p, c.content);
        IGUIPageScrollBar* v = p->getVerticalScrollBar();
        IGUIPageScrollBar* h = p->getHorizontalScrollBar();
        EXPECT_EQ(v->isVisible(), c.verticalShown) << c.content.LowerRightCorner.Y;
        EXPECT_EQ(h->isVisible(), c.horizontalShown) << c.content.LowerRightCorner.X;
        // The branch asks for a bar that is shown and automatic, as only there do range and page
        // have to add up to the content's height, 300 in the first case. The last branch takes the
        // hidden bars, whose range must be 0 even with content 900 high.
        if (v->isVisible() && c.vertical == SBM_Auto) {
            EXPECT_EQ(v->getMax() + v->getPageSize(), c.content.LowerRightCorner.Y) << "the view's height is the page";
        } else if (c.vertical == SBM_Visible) {
            EXPECT_LE(v->getMax(), 0) << "content that fits leaves nothing to scroll";
        } else {
            EXPECT_EQ(v->getMax(), 0);
        }
        EXPECT_EQ(v->getPos(), 0);
        p->remove();
    }
}

TEST_F(Widgets, FittingPullsChildrenInWhereTheBarNeverShows)
{
    // Only the vertical bar is ruled out, so only the height of 300 has to shrink to the view,
    // while the width of 500 may stay and be scrolled.
    IGUIPanel* p = panel(SBM_Invisible, SBM_Auto);
    IGUIElement* wide = child(p, {0, 0, 500, 300});
    p->fitChildrenAuto();
    EXPECT_EQ(wide->getRelativePosition().LowerRightCorner.X, 500) << "the horizontal bar may show";
    EXPECT_EQ(wide->getRelativePosition().LowerRightCorner.Y, p->getView().getHeight());
    EXPECT_TRUE(p->getHorizontalScrollBar()->isVisible());
    EXPECT_FALSE(p->getVerticalScrollBar()->isVisible());
}

TEST_F(Widgets, ScrollingMovesTheChildrenWhileTheBarsAndTheClipStay)
{
    IGUIPanel* p = panel(SBM_Auto, SBM_Auto, true);
    IGUIElement* tall = child(p, {0, 0, 100, 400});
    IGUIPageScrollBar* v = p->getVerticalScrollBar();
    ASSERT_TRUE(v->isVisible());
    // The rectangles are recorded before any scrolling, so the later checks measure pure shifts
    // and do not depend on where the panel puts its content.
    const core::recti childBefore = tall->getAbsolutePosition();
    const core::recti barBefore = v->getAbsolutePosition();
    const core::recti clipBefore = p->getAbsoluteClippingRect();
    EXPECT_EQ(clipBefore, core::recti(10, 20, 210, 120));

    v->setPos(40);
    // After a setPos from code the test updates the panel itself before it reads positions. The
    // wheel events further down need no such call.
    p->updateAbsolutePosition();
    EXPECT_EQ(tall->getAbsolutePosition(), childBefore - core::position2di(0, 40));
    EXPECT_EQ(v->getAbsolutePosition(), barBefore);
    EXPECT_EQ(p->getAbsoluteClippingRect(), clipBefore);
    EXPECT_EQ(tall->getAbsoluteClippingRect().UpperLeftCorner.Y, 20) << "children are clipped to the unscrolled area";

    // A wheel step of 1 goes back by the small step; the panel takes the wheel.
    EXPECT_TRUE(p->OnEvent(wheel(1.0f)));
    // One wheel step is worth 32 pixels: 40 - 32 = 8.
    EXPECT_EQ(v->getPos(), 8);
    EXPECT_EQ(tall->getAbsolutePosition(), childBefore - core::position2di(0, 8));
    // At 32 pixels a step this asks for 8 + 3200, far past content that is only 400 high, so the
    // position has to be clamped.
    EXPECT_TRUE(p->OnEvent(wheel(-100.0f)));
    EXPECT_EQ(v->getPos(), v->getMax()) << "the position stops at the maximum";
}

TEST_F(Widgets, APanelThatDoesNotScrollSwallowsTheWheel)
{
    IGUIPanel* p = panel(SBM_Auto, SBM_Auto);
    IGUIElement* small = child(p, {0, 0, 50, 50});
    const core::recti before = small->getAbsolutePosition();
    // The event counts as handled although nothing can move; otherwise it would go on to the
    // parent and scroll something behind the panel.
    EXPECT_TRUE(p->OnEvent(wheel(-3.0f)));
    EXPECT_EQ(small->getAbsolutePosition(), before);
}

TEST_F(Widgets, AClickOnTheBarScrollsThePanelThroughItsEvent)
{
    IGUIPanel* p = panel(SBM_Auto, SBM_Invisible);
    IGUIElement* tall = child(p, {0, 0, 100, 1000});
    IGUIPageScrollBar* v = p->getVerticalScrollBar();
    const core::recti bar = v->getAbsolutePosition();
    const core::recti before = tall->getAbsolutePosition();
    SEvent click{};
    click.EventType = EET_MOUSE_INPUT_EVENT;
    click.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    click.MouseInput.X = bar.getCenter().X;
    click.MouseInput.Y = bar.LowerRightCorner.Y - 2; // the step button at the bottom
    // The press goes to the bar, not to the panel, and no update follows. The child can therefore
    // only move if the bar's change reaches the panel by itself.
    EXPECT_TRUE(v->OnEvent(click));
    EXPECT_EQ(v->getPos(), 32);
    EXPECT_EQ(tall->getAbsolutePosition(), before - core::position2di(0, 32));
}

TEST_F(Widgets, ABarFillsByItsModeAndFraction)
{
    const video::SColor green(0xFF00FF00), red(0xFFFF0000), blue(0xFF0000FF);
    // The cast to the concrete class gives the test fills(), which yields the rectangles and
    // corner colours without any drawing.
    auto* bar = static_cast<CGUIBar*>(addBar(gui, {0, 0, 200, 100}, nullptr, -1));
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each gets the
        // bar as its argument.
        void (*change)(CGUIBar&);
        std::vector<std::pair<core::recti, video::SColor>> plainFills;
    };
    // The bar is 200 by 100. A fraction of 0.5 splits it at x = 100, 0.3 at x = 60, and a vertical
    // quarter at y = 25. At or beyond either end one fill is left instead of an empty second one,
    // and a fraction that is not a number counts as 0. With a single colour the fraction has no
    // effect.
    const Case cases[] = {
        {"new", [](CGUIBar&) {}, {{{0, 0, 100, 100}, green}, {{100, 0, 200, 100}, red}}},
        {"zero", [](CGUIBar& b) { b.setPct(0); }, {{{0, 0, 200, 100}, red}}},
        {"negative", [](CGUIBar& b) { b.setPct(-0.5f); }, {{{0, 0, 200, 100}, red}}},
        {"full", [](CGUIBar& b) { b.setPct(1); }, {{{0, 0, 200, 100}, green}}},
        {"over", [](CGUIBar& b) { b.setPct(3); }, {{{0, 0, 200, 100}, green}}},
        {"not a number", [](CGUIBar& b) { b.setPct(std::nanf("")); }, {{{0, 0, 200, 100}, red}}},
        {"vertical quarter",
         [](CGUIBar& b) {
             b.setHoriz(false);
             b.setPct(0.25f);
         },
         {{{0, 0, 200, 25}, green}, {{0, 25, 200, 100}, red}}},
        {"one colour",
         [](CGUIBar& b) {
             b.setColor(video::SColor(0xFF0000FF));
             b.setPct(0.3f);
         },
         {{{0, 0, 200, 100}, blue}}},
        {"colours again",
         [](CGUIBar& b) {
             b.setColor(video::SColor(0xFF0000FF));
             b.setColors(video::SColor(0xFF00FF00), video::SColor(0xFFFF0000));
             b.setPct(0.3f);
         },
         {{{0, 0, 60, 100}, green}, {{60, 0, 200, 100}, red}}},
    };
    for (const Case& c : cases) {
        // All cases share one bar, so this puts colours, direction and fraction back first.
        // Without it the vertical or the one-colour case would leak into the next.
        bar->set(green, red, true, 0.5f);
        c.change(*bar);
        BarFill fills[2];
        const u32 count = bar->fills(fills);
        // A wrong count has to end the test here, because the loop below indexes the expected list
        // by it.
        ASSERT_EQ(count, c.plainFills.size()) << c.what;
        for (u32 i = 0; i < count; ++i) {
            EXPECT_EQ(fills[i].area, c.plainFills[i].first) << c.what;
            for (const video::SColor& corner : fills[i].corners)
                EXPECT_EQ(corner, c.plainFills[i].second) << c.what;
        }
    }
}

TEST_F(Widgets, AZoomRegionScalesItsChildrenAboutThePoint)
{
    IGUIZoomRegion* region = addZoomRegion(gui, {0, 0, 400, 400}, 0.5f, 2.0f, nullptr, -1);
    IGUIElement* item = child(region, {110, 120, 130, 140});
    // Distances from the point are doubled: the left edge goes from 110 to 100 + 2 * 10 = 120, the
    // bottom from 140 to 100 + 2 * 40 = 180.
    region->setZoom(2.0f, {100, 100});
    EXPECT_EQ(item->getRelativePosition(), core::recti(120, 140, 160, 180));
    region->setZoom(1.0f, {100, 100});
    EXPECT_EQ(item->getRelativePosition(), core::recti(110, 120, 130, 140));

    EXPECT_TRUE(region->OnEvent(wheel(1.0f, 0, 0)));
    EXPECT_FLOAT_EQ(region->getZoom(), 1.15f);
    // Each step adds 0.15. From 1.15 the fifth step gives 1.9, the sixth would give 2.05 and is
    // held at 2.0, and the seventh changes nothing.
    for (int i = 0; i < 7; ++i)
        region->OnEvent(wheel(1.0f));
    EXPECT_FLOAT_EQ(region->getZoom(), 2.0f);
    const core::recti atTheTop = item->getRelativePosition();
    region->OnEvent(wheel(1.0f));
    EXPECT_EQ(item->getRelativePosition(), atTheTop) << "a step past the maximum moves nothing";

    SEvent key{};
    key.EventType = EET_KEY_INPUT_EVENT;
    key.KeyInput.Key = EKEY_CODE(0xBD);
    key.KeyInput.PressedDown = true;
    EXPECT_TRUE(region->OnEvent(key));
    // A key press takes one step out, of the same size as a wheel step: 2.0 - 0.15.
    EXPECT_FLOAT_EQ(region->getZoom(), 1.85f);
    key.KeyInput.PressedDown = false;
    EXPECT_FALSE(region->OnEvent(key)) << "releases go on to the parent";
}

TEST_F(Widgets, AZoomRangeReachingZeroStopsAtTheSmallestPositiveZoom)
{
    // The lower limit is negative on purpose: zooms of 0 and below are inside the range asked for,
    // yet the region must not take them.
    IGUIZoomRegion* region = addZoomRegion(gui, {0, 0, 400, 400}, -1.0f, 2.0f, nullptr, -1);
    IGUIElement* item = child(region, {110, 120, 130, 140});
    region->setZoom(0.0f, {0, 0});
    EXPECT_GT(region->getZoom(), 0.0f);
    region->setZoom(-0.5f, {0, 0});
    EXPECT_GT(region->getZoom(), 0.0f);
    region->setZoom(1.0f, {0, 0});
    EXPECT_FLOAT_EQ(region->getZoom(), 1.0f) << "the zoom comes back: no division by zero";
    // Only the sign is checked. At the smallest zoom the whole-pixel edges lose their old values,
    // so 130 does not come back; a negative edge would mean that a sum had overflowed.
    EXPECT_GE(item->getRelativePosition().LowerRightCorner.X, 0);
}

// The edges stay within a billion pixels (room for the engine's own sums) however far the point or however large
// the step: from the smallest zoom back to 1 the factor is near 1e38, and a script may name any point.
TEST_F(Widgets, AZoomHoldsItsChildrensEdgesInRange)
{
    const s32 top = 1 << 30, bottom = std::numeric_limits<s32>::min();
    struct Case {
        const char* what;
        f32 firstZoom;
        core::position2di firstPoint;
        f32 zoom;
        core::position2di point;
        core::recti expected;
    };
    // In the first case the child has shrunk to the origin, 50 pixels from the point, and 50 times
    // about 1e38 is cut to 2^30. In the second the left edge is 110 + 2^31 from the point, which
    // no longer fits 32 signed bits; doubled, it would land at 2147483868, again above the limit.
    const Case cases[] = {
        // The engine keeps its minimum size of 1 by 1 on top.
        {"back up from the smallest zoom", 0.0f, {0, 0}, 1.0f, {-50, -50}, {top, top, top + 1, top + 1}},
        {"a point at the far corner", 1.0f, {0, 0}, 2.0f, {bottom, bottom}, {top, top, top + 1, top + 1}},
    };
    for (const Case& c : cases) {
        IGUIZoomRegion* region = addZoomRegion(gui, {0, 0, 400, 400}, -1.0f, 2.0f, nullptr, -1);
        IGUIElement* item = child(region, {110, 120, 130, 140});
        // The first call brings the region to the zoom the case starts from. For the second case
        // that is 1, which a new region already has, so nothing moves yet.
        region->setZoom(c.firstZoom, c.firstPoint);
        region->setZoom(c.zoom, c.point);
        EXPECT_EQ(item->getRelativePosition(), c.expected) << c.what;
        region->remove();
    }
}

}
