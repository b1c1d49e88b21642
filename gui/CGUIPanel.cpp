// The scrollable panel: bars sized to the children's extent, a layout pass that moves the panel's own rectangle
// by the scroll offsets, the wheel.
#include "gui/internal/CGUIPanel.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISkin.h>

#include <algorithm>

#include "gui/IGUIPageScrollBar.h"
#include "gui/gui_element_types.h"

namespace irr::gui {

namespace {
// Shows children larger than the panel by shifting the rectangle they are placed against. The
// scroll offset is kept nowhere but in the positions of the two bars. Adding, removing or fitting
// children runs updateScrollBars, which measures their extent, sizes the bars, places everything
// and then recomputes the view. The wheel and the bars' change events need only
// updateAbsolutePosition, since scrolling changes no extent.
constexpr s32 barThickness = 16;
}

CGUIPanel::CGUIPanel(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                     bool background, ScrollBarMode vertical, ScrollBarMode horizontal)
    : IGUIPanel(toEngineType(OwnGuiElementType::panel), environment, parent, id, rectangle),
      verticalMode(vertical), horizontalMode(horizontal), layoutRect(rectangle), drawBackground(background)
{
    const s32 w = rectangle.getWidth(), h = rectangle.getHeight();
    // The vertical bar takes the corner and the horizontal one stops short of it: a 200 by 100
    // panel gives them {184, 0, 200, 100} and {0, 84, 184, 100}.
    verticalBar = addPageScrollBar(environment, false, {w - barThickness, 0, w, h}, this, id);
    // The panel holds its own reference beside that of the child list, so the pointer stays valid
    // until the destructor drops it.
    verticalBar->grab();
    verticalBar->setSmallStep(32);
    verticalBar->setLargeStep(128);
    verticalBar->setSubElement(true);
    horizontalBar = addPageScrollBar(environment, true, {0, h - barThickness, w - barThickness, h}, this, id);
    horizontalBar->grab();
    horizontalBar->setSubElement(true);
    // The first updateScrollBars compares against the view, so it needs a value before any child
    // is added.
    calculateView();
}

CGUIPanel::~CGUIPanel()
{
    verticalBar->drop();
    horizontalBar->drop();
}

core::position2di CGUIPanel::scroll() const
{
    return {horizontalBar ? horizontalBar->getPos() : 0, verticalBar ? verticalBar->getPos() : 0};
}

// The view is the panel less its visible bars and, with a background, a border of 2 on each side.
// A 200 by 100 panel with a background and only the vertical bar has a view of 180 by 96.
void CGUIPanel::calculateView()
{
    view = AbsoluteRect;
    if (verticalBar && verticalBar->isVisible())
        view.LowerRightCorner.X -= verticalBar->getRelativePosition().getWidth();
    if (horizontalBar && horizontalBar->isVisible())
        view.LowerRightCorner.Y -= horizontalBar->getRelativePosition().getHeight();
    if (drawBackground) {
        view.UpperLeftCorner += core::position2di(2, 2);
        view.LowerRightCorner -= core::position2di(2, 2);
    }
}

void CGUIPanel::sizeBar(IGUIPageScrollBar& bar, s32 extent, s32 viewSide, ScrollBarMode mode)
{
    // SBM_Invisible wins over any extent, and SBM_Visible keeps the bar even when the content
    // fits.
    if ((viewSide >= extent && mode != SBM_Visible) || mode == SBM_Invisible) {
        bar.setVisible(false);
        // Clamps the position again, so that no offset from longer content stays behind a hidden
        // bar.
        bar.setMax(0);
        return;
    }
    bar.setVisible(true);
    // Content of 500 in a view of 96 scrolls by up to 404. With SBM_Visible the value may be
    // negative, which the bar treats as nothing to scroll.
    bar.setMax(extent - viewSide);
    bar.setPageSize(viewSide);
    // Keeps the bar above children added later. This reorders Children, so sizeBar must not be
    // called from a loop over them.
    bringToFront(&bar);
}

void CGUIPanel::updateScrollBars()
{
    if (!verticalBar || !horizontalBar)
        return;
    s32 right = 0, bottom = 0;
    for (IGUIElement* child : Children) {
        // The bars' own rectangles contain the scroll offset and would make the extent grow with
        // scrolling; hidden children take no room.
        if (isBar(child) || !child->isVisible())
            continue;
        right = std::max(right, child->getRelativePosition().LowerRightCorner.X);
        bottom = std::max(bottom, child->getRelativePosition().LowerRightCorner.Y);
    }
    // The visibility test uses the view of the last pass; the view follows the bars afterwards.
    sizeBar(*horizontalBar, right, view.getWidth(), horizontalMode);
    sizeBar(*verticalBar, bottom, view.getHeight(), verticalMode);
    // Must come before calculateView, which starts from the AbsoluteRect set here.
    updateAbsolutePosition();
    calculateView();
}

// The engine's alignment, then the panel's rectangle moves back by the scroll offsets while the bars move on by
// them: the bars and the clipping stay where the panel lies, every other child scrolls.
void CGUIPanel::updateAbsolutePosition()
{
    // Rebuilds RelativeRect from the wanted rectangle, which undoes the shift of the last pass;
    // otherwise the offsets would add up.
    recalculateAbsolutePosition(false);
    layoutRect = RelativeRect;
    const core::position2di s = scroll();
    const s32 w = layoutRect.getWidth(), h = layoutRect.getHeight();
    if (verticalBar && horizontalBar) {
        // With a vertical offset of 40 the panel moves up by 40 and the bar down by 40 within it,
        // so it stays put on the screen.
        verticalBar->setRelativePosition(core::recti(w - barThickness + s.X, s.Y, w + s.X, h + s.Y));
        horizontalBar->setRelativePosition(core::recti(s.X, h - barThickness + s.Y, w - barThickness + s.X, h + s.Y));
    }
    core::recti parentAbsolute(0, 0, 0, 0), parentClip = layoutRect;
    if (Parent) {
        parentAbsolute = Parent->getAbsolutePosition();
        const IGUIElement* root = this;
        while (root->getParent())
            root = root->getParent();
        // An element with NoClip is cut only by the root, found by walking up the parents.
        parentClip = NoClip ? root->getAbsoluteClippingRect() : Parent->getAbsoluteClippingRect();
    }
    RelativeRect = layoutRect - s;
    AbsoluteRect = RelativeRect + parentAbsolute.UpperLeftCorner;
    // Taken from the unshifted rectangle, unlike AbsoluteRect, so the window onto the children
    // does not move.
    AbsoluteClippingRect = layoutRect + parentAbsolute.UpperLeftCorner;
    AbsoluteClippingRect.clipAgainst(parentClip);
    // Comes last, because the children read the panel's new absolute and clipping rectangles; the
    // bars placed above need it too.
    for (IGUIElement* child : Children)
        child->updateAbsolutePosition();
}

void CGUIPanel::fitChildren(bool clampWidths, bool clampHeights)
{
    for (IGUIElement* child : Children) {
        if (isBar(child) || !child->isVisible())
            continue;
        core::recti r = child->getRelativePosition();
        // Only the far edge is moved: with a view 180 wide, a child ending at 220 ends at 180
        // afterwards. Smaller children are not widened.
        if (clampWidths && r.LowerRightCorner.X > view.getWidth())
            r.LowerRightCorner.X = view.getWidth();
        if (clampHeights && r.LowerRightCorner.Y > view.getHeight())
            r.LowerRightCorner.Y = view.getHeight();
        child->setRelativePosition(r);
    }
    updateScrollBars();
}

// Where a bar is never shown, content past the edge could not be scrolled to, so it is cut to the
// view in that direction.
void CGUIPanel::fitChildrenAuto()
{
    fitChildren(horizontalMode == SBM_Invisible, verticalMode == SBM_Invisible);
}

void CGUIPanel::addChild(IGUIElement* child)
{
    IGUIElement::addChild(child);
    updateScrollBars();
}

void CGUIPanel::removeChild(IGUIElement* child)
{
    IGUIElement::removeChild(child);
    // A smaller extent may hide a bar or lower its maximum, which also pulls the offset back.
    updateScrollBars();
}

void CGUIPanel::setOverrideColor(video::SColor colour)
{
    overrideColor = colour;
    useOverrideColor = true;
}

bool CGUIPanel::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_MOUSE_WHEEL) {
        if (!verticalBar->isVisible())
            return true; // swallowed: a panel that does not scroll keeps the wheel from its parent
        // setPos sends no change event, so the layout pass is called here directly. A wheel value
        // of 1 scrolls back by one small step, 32 unless changed.
        verticalBar->setPos(verticalBar->getPos() - verticalBar->getSmallStep() * s32(event.MouseInput.Wheel));
        updateAbsolutePosition();
        return true;
    }
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_SCROLL_BAR_CHANGED &&
        isBar(event.GUIEvent.Caller))
        updateAbsolutePosition(); // and the parent hears of it too
    return IGUIElement::OnEvent(event);
}

void CGUIPanel::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    if (drawBackground && skin) {
        const video::SColor colour = useOverrideColor ? overrideColor : skin->getColor(EGDC_WINDOW);
        // AbsoluteRect is shifted by the offsets; adding them again keeps the background still
        // while the children scroll over it.
        skin->draw3DSunkenPane(this, colour, true, true, AbsoluteRect + scroll(), &AbsoluteClippingRect);
    }
    IGUIElement::draw();
}

IGUIPanel* addPanel(IGUIEnvironment* environment, const core::recti& rectangle, IGUIElement* parent, s32 id,
                    bool drawBackground, ScrollBarMode verticalMode, ScrollBarMode horizontalMode)
{
    // Without a parent the panel goes under the root element. The caller owns no reference to the
    // result.
    auto* panel = new CGUIPanel(rectangle, environment, parent ? parent : environment->getRootGUIElement(), id,
                                drawBackground, verticalMode, horizontalMode);
    panel->drop(); // the parent holds it
    return panel;
}

}
