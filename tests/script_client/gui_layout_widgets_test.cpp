// The script faces of the panel, the bar and the zoom region: a script makes each and calls its methods, and the
// native element shows what each call reached.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <vector>

#include "app/app_state.h"
#include "app/process_state.h"
#include "gui/IGUIBar.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "gui/gui_element_types.h"
#include "tests/script_client/client_scripts_fixture.h"

using irr::core::recti;
using irr::gui::IGUIElement;

namespace {

using qvtest::ClientScripts;

// The factory's element among the root's children, checked for the type its class reports.
template <class T>
T* madeByScript(irr::gui::IGUIEnvironment* gui, int id, OwnGuiElementType type)
{
    // The lookup does not descend into grandchildren, so an element that a factory hung anywhere
    // but directly on the root comes back as null.
    IGUIElement* element = gui->getRootGUIElement()->getElementFromId(id);
    if (!element || element->getType() != toEngineType(type))
        return nullptr;
    // The cast checks nothing at run time. The type number compared above stands in for that
    // check, so T has to be the class that reports the given type.
    return static_cast<T*>(element);
}

// The script drives one panel holding one tall text, and each step is read back twice: through the
// script's own getters and from the native bars and child. The steps build on each other: the
// position set by scroll is still there when the bar is hidden, and reset then undoes it.
TEST_F(ClientScripts, APanelScrollsThroughItsScriptMethods)
{
    // The script functions hand back one int, so pairs are packed as first * 10000 + second: a
    // scroll position of (7, 40) would read 70040. castBothWays gives 10 for the cast back to the
    // panel and 1 for the refused cast to a bar.
    build(false, R"(
        GuiPanel@ panel;
        GuiElement@ child;
        int make() {
            @panel = GuiPanel(recti(10, 10, 210, 110), false, SBM_Auto, SBM_Auto, null);
            @child = makeText(recti(0, 0, 150, 300), panel);
            return panel.getID();
        }
        int bounds() { dim2di b = panel.getScrollBounds(); return b.width * 10000 + b.height; }
        int pos() { pos2di p = panel.getScrollPos(); return p.x * 10000 + p.y; }
        void scroll() { panel.setScrollPos(pos2di(7, 40)); }
        void reset() { panel.resetScrollPosition(); }
        int castBothWays() {
            GuiElement@ e = panel;
            GuiPanel@ back = e;
            GuiBar@ wrong = e;
            return (back is panel ? 10 : 0) + (wrong is null ? 1 : 0);
        }
    )");
    const int id = run(false, "make");
    auto* panel = madeByScript<irr::gui::IGUIPanel>(gui, id, OwnGuiElementType::panel);
    ASSERT_NE(panel, nullptr);
    // The text was made right after the panel and so has the next id. This holds because the bars
    // carry the panel's own id instead of taking new ones.
    IGUIElement* child = panel->getElementFromId(id + 1);
    ASSERT_NE(child, nullptr);
    irr::gui::IGUIPageScrollBar* vertical = panel->getVerticalScrollBar();
    irr::gui::IGUIPageScrollBar* horizontal = panel->getHorizontalScrollBar();
    EXPECT_EQ(vertical->getID(), id) << "a callback bound to the panel hears its bars";
    EXPECT_EQ(horizontal->getID(), id);

    // Sized at once although the engine's constructor attached the child: 300 high, 150 wide in the new panel's
    // view of 184 by 84 (both bars showed until now).
    ASSERT_TRUE(vertical->isVisible());
    ASSERT_FALSE(horizontal->isVisible());
    // The bar's range is the part of the child that does not fit: 300 high in a view of 84 leaves
    // 216 to scroll.
    EXPECT_EQ(vertical->getMax(), 300 - 84);
    EXPECT_EQ(vertical->getPageSize(), 84);
    // A plain comparison works because the width part is 0 while the horizontal bar is hidden: 0 *
    // 10000 + 216 is the vertical maximum itself.
    EXPECT_EQ(run(false, "bounds"), vertical->getMax());

    run(false, "scroll");
    // 40 lies inside the range of 0 to 216, so it arrives unchanged. The 7 asked for sideways has
    // no visible bar to go to.
    EXPECT_EQ(vertical->getPos(), 40);
    EXPECT_EQ(run(false, "pos"), 40) << "the hidden horizontal bar counts 0";
    // The child lies at the top of a panel that starts at 10, so scrolling by 40 puts it at -30 on
    // the screen, above the panel's own top edge.
    EXPECT_EQ(child->getAbsolutePosition().UpperLeftCorner.Y, 10 - 40) << "the children moved up";
    EXPECT_EQ(vertical->getAbsolutePosition().UpperLeftCorner.Y, 10) << "the bar stayed";

    // Hiding the native bar directly leaves its position at 40, which separates "hidden" from "at
    // the start": pos would give 40 if it read the bar without looking at its visibility.
    vertical->setVisible(false);
    EXPECT_EQ(run(false, "pos"), 0) << "a hidden bar counts 0 whatever its position";
    EXPECT_EQ(run(false, "bounds"), 0);
    vertical->setVisible(true);

    run(false, "reset");
    EXPECT_EQ(vertical->getPos(), 0);
    EXPECT_EQ(child->getAbsolutePosition().UpperLeftCorner.Y, 10) << "the children came back";
    // 11 is 10 + 1: the handle cast back is the same panel, and the cast to an unrelated element
    // type gives null.
    EXPECT_EQ(run(false, "castBothWays"), 11);
    // An empty log shows that none of the calls above left a message behind.
    EXPECT_EQ(log.text(), "");
}

// The two modes differ on purpose. The first one governs the vertical bar and the second the
// horizontal one, so a factory that swapped them would fail both visibility checks; the panel with
// two SBM_Auto modes could not show that.
TEST_F(ClientScripts, APanelsModesAndFittingComeFromTheScript)
{
    // The text of 50 by 300 in a panel of 200 by 100 needs the opposite of what the modes say: it
    // is too tall where the bar is forbidden and narrow enough where the bar is forced.
    build(false, R"(
        GuiPanel@ panel;
        GuiElement@ child;
        int make() {
            @panel = GuiPanel(recti(0, 0, 200, 100), true, SBM_Invisible, SBM_Visible, null);
            @child = makeText(recti(0, 0, 50, 300), panel);
            panel.fitChildren();
            return panel.getID();
        }
    )");
    auto* panel = madeByScript<irr::gui::IGUIPanel>(gui, run(false, "make"), OwnGuiElementType::panel);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->getVerticalScrollBar()->isVisible()) << "never, though the child is taller";
    EXPECT_TRUE(panel->getHorizontalScrollBar()->isVisible()) << "always, though the child fits";
    IGUIElement* child = panel->getElementFromId(panel->getID() + 1);
    ASSERT_NE(child, nullptr);
    // The child starts at 0, so its lower edge equals its height. After fitChildren that is the
    // height of the view instead of 300.
    EXPECT_EQ(child->getRelativePosition().LowerRightCorner.Y, panel->getView().getHeight())
        << "pulled in where the bar never shows";
}

// A skin that only notes the colour of the sunken panes it is asked to draw.
struct PaneColourSkin : irr::gui::IGUISkin {
    using SColor = irr::video::SColor;
    using Rect = irr::core::recti;
    // In drawing order, one entry per pane, so both the colours and the number of panes can be
    // compared at once.
    std::vector<SColor> panes;

    // The panel's background arrives here with the colour the panel chose. The other drawing
    // methods are empty, so nothing is painted and nothing else is recorded.
    void draw3DSunkenPane(IGUIElement*, SColor colour, bool, bool, const Rect&, const Rect*) override
    {
        panes.push_back(colour);
    }
    // Every default colour is the same odd value, which makes a pane drawn without an override
    // easy to tell from the script's (1, 2, 3).
    SColor getColor(irr::gui::EGUI_DEFAULT_COLOR) const override { return SColor(0xFF102030); }
    void setColor(irr::gui::EGUI_DEFAULT_COLOR, SColor) override {}
    irr::s32 getSize(irr::gui::EGUI_DEFAULT_SIZE) const override { return 16; }
    const wchar_t* getDefaultText(irr::gui::EGUI_DEFAULT_TEXT) const override { return L""; }
    void setDefaultText(irr::gui::EGUI_DEFAULT_TEXT, const wchar_t*) override {}
    void setSize(irr::gui::EGUI_DEFAULT_SIZE, irr::s32) override {}
    irr::gui::IGUIFont* getFont(irr::gui::EGUI_DEFAULT_FONT) const override { return nullptr; }
    void setFont(irr::gui::IGUIFont*, irr::gui::EGUI_DEFAULT_FONT) override {}
    irr::gui::IGUISpriteBank* getSpriteBank() const override { return nullptr; }
    void setSpriteBank(irr::gui::IGUISpriteBank*) override {}
    irr::u32 getIcon(irr::gui::EGUI_DEFAULT_ICON) const override { return 0; }
    void setIcon(irr::gui::EGUI_DEFAULT_ICON, irr::u32) override {}
    void draw3DButtonPaneStandard(IGUIElement*, const Rect&, const Rect*) override {}
    void draw3DButtonPanePressed(IGUIElement*, const Rect&, const Rect*) override {}
    Rect draw3DWindowBackground(IGUIElement*, bool, SColor, const Rect& r, const Rect*, Rect*) override { return r; }
    void draw3DMenuPane(IGUIElement*, const Rect&, const Rect*) override {}
    void draw3DToolBar(IGUIElement*, const Rect&, const Rect*) override {}
    void draw3DTabButton(IGUIElement*, bool, const Rect&, const Rect*, irr::gui::EGUI_ALIGNMENT) override {}
    void draw3DTabBody(IGUIElement*, bool, bool, const Rect&, const Rect*, irr::s32, irr::gui::EGUI_ALIGNMENT) override
    {
    }
    void drawIcon(IGUIElement*, irr::gui::EGUI_DEFAULT_ICON, const irr::core::position2di, irr::u32, irr::u32, bool,
                  const Rect*) override
    {
    }
    void draw2DRectangle(IGUIElement*, const SColor&, const Rect&, const Rect*) override {}
};

// Draws the same panel twice, once with an override and once after it was cleared, and compares
// what the skin was asked to paint.
TEST_F(ClientScripts, APanelsBackgroundTakesTheScriptsColourUntilCleared)
{
    build(false, R"(
        GuiPanel@ panel;
        int make() { @panel = GuiPanel(recti(0, 0, 50, 50), true, SBM_Invisible, SBM_Invisible, null); return 0; }
        void colour() { Color c(255, 1, 2, 3); panel.setOverrideColor(c); }
        void clear() { panel.clearOverrideColor(); }
    )");
    run(false, "make");
    // A new object starts with one reference and the environment takes its own in setSkin.
    // Dropping ours leaves the environment as the owner, and the pointer stays usable for reading
    // the panes as long as this skin is set.
    auto* skin = new PaneColourSkin;
    gui->setSkin(skin);
    skin->drop();
    // One frame is drawn after each call, so each state of the panel adds its own pane and the
    // order in the list is the order of the calls.
    for (const char* call : {"colour", "clear"}) {
        run(false, call);
        gui->drawAll();
    }
    // The whole list is compared, so a second sunken pane in either frame would fail the test as
    // surely as a wrong colour.
    EXPECT_EQ(skin->panes, (std::vector<irr::video::SColor>{irr::video::SColor(255, 1, 2, 3), 0xFF102030}))
        << "the script's colour, then the skin's window colour";
}

// One bar goes through five script calls, and its fills are read from the native element after
// each. A fill is a rectangle with a colour at each corner.
TEST_F(ClientScripts, ABarsScriptMethodsReachItsFills)
{
    using irr::video::SColor;
    // half does nothing, so its case shows a bar as the factory leaves it. Afterwards the state
    // carries over: set turns the bar vertical, which is why colours has to call setHoriz(true),
    // and plain gives one colour, which emptied replaces with two again.
    build(false, R"(
        GuiBar@ bar;
        int make() { @bar = GuiBar(recti(0, 0, 100, 100), null); return bar.getID(); }
        void half() { }
        void set() { bar.set(Color(255, 1, 2, 3), Color(255, 4, 5, 6), false, 0.25f); }
        void colours() { bar.setColors(Color(0xFF00FFFF), Color(0xFF0000FF)); bar.setHoriz(true); bar.setPct(0.5f); }
        void plain() { bar.setColor(Color(0x80FFFFFF)); bar.setPct(0.1f); }
        void emptied() { bar.setColors(Color(0xFF00FFFF), Color(0xFF0000FF)); bar.setPct(-1); }
    )");
    auto* bar = madeByScript<irr::gui::IGUIBar>(gui, run(false, "make"), OwnGuiElementType::bar);
    ASSERT_NE(bar, nullptr);
    struct Case {
        const char* call;
        recti first;
        SColor firstColour; // its upper-left corner
        recti second;       // empty: one fill
        SColor lastCorner;  // the lower-right corner of the last fill
    };
    // On a bar of 100 by 100 the share cuts directly at its percentage: 0.25 on a vertical bar
    // gives 0 to 25 and 25 to 100 downwards. A share of -1 leaves no first part, so the second
    // colour covers the whole bar as a single fill.
    const Case cases[] = {
        {"half", {0, 0, 50, 100}, 0xFF00FF00, {50, 0, 100, 100}, 0xFFFF0000},
        {"set", {0, 0, 100, 25}, SColor(255, 1, 2, 3), {0, 25, 100, 100}, SColor(255, 4, 5, 6)},
        {"colours", {0, 0, 50, 100}, 0xFF00FFFF, {50, 0, 100, 100}, 0xFF0000FF},
        {"plain", {0, 0, 100, 100}, 0x80FFFFFF, {}, 0x80FFFFFF},
        {"emptied", {0, 0, 100, 100}, 0xFF0000FF, {}, 0xFF0000FF},
    };
    // The order of the cases matters, since they all act on the same bar and later ones rely on
    // what earlier ones set.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        run(false, c.call);
        irr::gui::BarFill fills[2];
        const unsigned count = bar->fills(fills);
        // An empty second rectangle has area 0 and stands for one fill. This must be an ASSERT, as
        // the count indexes the array below.
        ASSERT_EQ(count, c.second.getArea() ? 2u : 1u);
        EXPECT_EQ(fills[0].area, c.first);
        EXPECT_EQ(fills[0].corners[0], c.firstColour);
        // With one fill the second entry was not filled in and must not be compared.
        if (count == 2) {
            EXPECT_EQ(fills[1].area, c.second);
        }
        // With a single fill this looks at the far corner of the same rectangle, so plain also
        // proves that its colour does not change from corner to corner.
        EXPECT_EQ(fills[count - 1].corners[3], c.lastCorner);
    }
}

TEST_F(ClientScripts, AZoomRegionZoomsItsChildrenFromTheScript)
{
    // The factory's two numbers are the smallest and the largest zoom. zoomTo returns the zoom in
    // hundredths, as the scripts here hand back an int.
    build(false, R"(
        GuiZoomRegion@ region;
        GuiElement@ child;
        int make() {
            @region = GuiZoomRegion(recti(0, 0, 400, 400), 0.5f, 2, null);
            @child = makeText(recti(110, 120, 130, 140), region);
            return region.getID();
        }
        int zoomTo(float z) { region.setZoom(z, pos2di(100, 100)); return int(region.getZoom() * 100); }
        int twice() { return zoomTo(2); }
        int beyond() { return zoomTo(5); }
    )");
    auto* region = madeByScript<irr::gui::IGUIZoomRegion>(gui, run(false, "make"), OwnGuiElementType::zoomRegion);
    ASSERT_NE(region, nullptr);
    IGUIElement* child = region->getElementFromId(region->getID() + 1);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(run(false, "twice"), 200);
    EXPECT_FLOAT_EQ(region->getZoom(), 2.0f);
    // Each edge moves to twice its distance from (100, 100): 110 becomes 100 + 2 * 10 = 120, 120
    // becomes 140, 130 becomes 160 and 140 becomes 180.
    EXPECT_EQ(child->getRelativePosition(), recti(120, 140, 160, 180)) << "scaled about the point";
    // 5 is cut to 2, which is the zoom already in force. Scaling by the requested factor instead
    // would have pushed the child further out.
    EXPECT_EQ(run(false, "beyond"), 200) << "held at the maximum";
    EXPECT_EQ(child->getRelativePosition(), recti(120, 140, 160, 180)) << "an unchanged zoom moves nothing";
}

// Without a GUI (the script check) a factory gives null instead of reaching for an environment that is not there.
TEST_F(ClientScripts, FactoriesWithoutAGuiGiveNull)
{
    build(false, R"(
        int make() {
            GuiPanel@ p = GuiPanel(recti(0, 0, 5, 5), false, SBM_Auto, SBM_Auto, null);
            GuiBar@ b = GuiBar(recti(0, 0, 5, 5), null);
            GuiZoomRegion@ z = GuiZoomRegion(recti(0, 0, 5, 5), 1, 2, null);
            return (p is null ? 100 : 0) + (b is null ? 10 : 0) + (z is null ? 1 : 0);
        }
    )");
    // The pointer is kept aside because the rest of the process still needs the device after this
    // test.
    irr::IrrlichtDevice* const kept = appState.engineDevice;
    appState.engineDevice = nullptr;
    // One digit per factory, so a wrong sum names the culprit: 101 would mean that the bar was not
    // null. An EXPECT lets the test go on to put the device back even when this fails.
    EXPECT_EQ(run(false, "make"), 111);
    appState.engineDevice = kept;
}

} // namespace
