// The scroll bar with a page size: two step buttons, a track and a thumb whose length is the view's share.
#include "gui/internal/CGUIPageScrollBar.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUISkin.h>

#include <algorithm>
#include <unordered_set>

namespace irr::gui {

namespace {
// Implements a scroll bar whose geometry is computed afresh from its rectangle, range and
// position, so drawing and hit testing use the same layout. Mouse input becomes a new position
// through moveBy or positionAt, both ending in moveTo, which clamps it and tells the parent when
// it changed. setPos, setMin and setMax clamp without sending an event. This set holds the address
// of each living bar, so that fromElement can recognise one among plain elements.
std::unordered_set<const IGUIElement*> liveBars; // the GUI's owner thread, like every element
}

// Only the address is looked up, so a null or an element of another type gives null without being
// dereferenced.
IGUIPageScrollBar* IGUIPageScrollBar::fromElement(IGUIElement* element)
{
    return liveBars.count(element) ? static_cast<IGUIPageScrollBar*>(element) : nullptr;
}

// The address must leave the set, or a later element at the same place would be taken for a bar.
CGUIPageScrollBar::~CGUIPageScrollBar() { liveBars.erase(this); }

CGUIPageScrollBar::CGUIPageScrollBar(bool isHorizontal, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                     const core::rect<s32>& rectangle)
    : IGUIPageScrollBar(environment, parent, id, rectangle), horizontal(isHorizontal)
{
    setTabStop(true);
    liveBars.insert(this);
}

void CGUIPageScrollBar::setMax(s32 max)
{
    // The position is clamped again, since a smaller maximum may leave it out of range; no event
    // is sent.
    maximum = max;
    setPos(position);
}

void CGUIPageScrollBar::setMin(s32 min)
{
    minimum = min;
    setPos(position);
}

// A maximum below the minimum (content that fits) leaves nothing to scroll: the position is the minimum.
void CGUIPageScrollBar::setPos(s32 pos)
{
    // std::clamp needs its low bound not above its high one; the inner max ensures that. With
    // minimum 0 and maximum -50 both bounds are 0.
    position = std::clamp(pos, minimum, std::max(minimum, maximum));
}

CGUIPageScrollBar::Layout CGUIPageScrollBar::layout() const
{
    const core::recti& r = AbsoluteRect;
    const s32 thick = horizontal ? r.getHeight() : r.getWidth();
    const s32 length = horizontal ? r.getWidth() : r.getHeight();
    // The step buttons are square until the bar is shorter than two of them; then each takes half
    // the length and no track remains.
    const s32 button = std::min(thick, length / 2);
    Layout parts;
    // Turns a stretch along the bar, counted from its start, into a rectangle across its full
    // thickness.
    const auto span = [&](s32 from, s32 to) {
        return horizontal ? core::recti(r.UpperLeftCorner.X + from, r.UpperLeftCorner.Y, r.UpperLeftCorner.X + to,
                                        r.LowerRightCorner.Y)
                          : core::recti(r.UpperLeftCorner.X, r.UpperLeftCorner.Y + from, r.LowerRightCorner.X,
                                        r.UpperLeftCorner.Y + to);
    };
    parts.decrease = span(0, button);
    parts.increase = span(length - button, length);
    const s32 track = std::max(length - 2 * button, 0);
    parts.track = span(button, button + track);
    const s32 range = maximum - minimum;
    // With nothing to scroll the thumb fills the track. Otherwise a track of 168, a page of 100
    // and a range of 300 give 168 * 100 / 400 = 42; without a page size the thumb is as long as
    // the bar is thick.
    s32 thumb = track;
    if (range > 0)
        thumb = pageSize > 0 ? s32(s64(track) * pageSize / (range + pageSize)) : thick;
    // The thumb stays at least half the thickness long so it can be grabbed, but never outgrows a
    // short track.
    thumb = std::clamp(thumb, std::min(thick / 2, track), track);
    // The thumb travels over the rest of the track: at position 150 of 300, (168 - 42) * 150 / 300
    // = 63. The 64-bit product keeps long ranges from overflowing.
    const s32 start = range > 0 ? s32(s64(track - thumb) * (position - minimum) / range) : 0;
    parts.thumb = span(button + start, button + start + thumb);
    return parts;
}

// The inverse of the thumb start in layout: pixel is where the thumb should begin, so 63 pixels
// into the track gives 150 again. The result may lie out of range; moveTo clamps it.
s32 CGUIPageScrollBar::positionAt(s32 pixel, const Layout& parts) const
{
    const s32 trackStart = along(parts.track.UpperLeftCorner);
    const s32 free = (horizontal ? parts.track.getWidth() - parts.thumb.getWidth()
                                 : parts.track.getHeight() - parts.thumb.getHeight());
    // A thumb that fills the track has no way to go, and the division below needs a positive
    // divisor.
    if (free <= 0)
        return minimum;
    return minimum + s32(s64(pixel - trackStart) * (maximum - minimum) / free);
}

void CGUIPageScrollBar::moveTo(s32 pos)
{
    const s32 before = position;
    setPos(pos);
    // Compared after clamping, so pushing on at either end sends nothing. The position is already
    // new when the parent hears of it.
    if (position == before || !Parent)
        return;
    SEvent changed;
    changed.EventType = EET_GUI_EVENT;
    changed.GUIEvent.Caller = this;
    changed.GUIEvent.Element = nullptr;
    changed.GUIEvent.EventType = EGET_SCROLL_BAR_CHANGED;
    Parent->OnEvent(changed);
}

void CGUIPageScrollBar::moveBy(s32 delta)
{
    moveTo(position + delta);
}

bool CGUIPageScrollBar::onMouse(const SEvent::SMouseInput& mouse)
{
    const core::position2di at(mouse.X, mouse.Y);
    const Layout parts = layout();
    switch (mouse.Event) {
    case EMIE_MOUSE_WHEEL:
        // The sign is turned round: a positive wheel value scrolls towards the minimum.
        moveBy(-s32(mouse.Wheel) * smallStep);
        return true;
    case EMIE_LMOUSE_PRESSED_DOWN:
        // A part of the bar that is clipped away does not take the press.
        if (!AbsoluteClippingRect.isPointInside(at))
            return false;
        Environment->setFocus(this);
        // The thumb lies on the track, so it must be tested first, or grabbing it would move a
        // page instead.
        if (parts.decrease.isPointInside(at))
            moveBy(-smallStep);
        else if (parts.increase.isPointInside(at))
            moveBy(smallStep);
        else if (parts.thumb.isPointInside(at)) {
            dragging = true;
            // Keeps the grabbed point under the pointer: a thumb at 79 pressed at 85 gives 6, and
            // moving to 95 puts its start at 89.
            dragOffset = along(at) - along(parts.thumb.UpperLeftCorner);
        } else if (parts.track.isPointInside(at))
            moveBy(along(at) < along(parts.thumb.UpperLeftCorner) ? -largeStep : largeStep);
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        if (!dragging)
            return false;
        dragging = false;
        return true;
    case EMIE_MOUSE_MOVED:
        if (!dragging)
            return false;
        moveTo(positionAt(along(at) - dragOffset, parts));
        return true;
    default:
        return false;
    }
}

bool CGUIPageScrollBar::OnEvent(const SEvent& event)
{
    if (isEnabled() && event.EventType == EET_MOUSE_INPUT_EVENT && onMouse(event.MouseInput))
        return true;
    // A drag ends with the focus, because the release may then go to another element. The event
    // still travels on to the base class.
    if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST &&
        event.GUIEvent.Caller == this)
        dragging = false;
    return IGUIElement::OnEvent(event);
}

void CGUIPageScrollBar::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    if (skin) {
        const Layout parts = layout();
        skin->draw2DRectangle(this, skin->getColor(isEnabled() ? EGDC_SCROLLBAR : EGDC_3D_FACE), AbsoluteRect,
                              &AbsoluteClippingRect);
        skin->draw3DButtonPaneStandard(this, parts.decrease, &AbsoluteClippingRect);
        skin->draw3DButtonPaneStandard(this, parts.increase, &AbsoluteClippingRect);
        skin->drawIcon(this, horizontal ? EGDI_CURSOR_LEFT : EGDI_CURSOR_UP, parts.decrease.getCenter(), 0, 0,
                       false, &AbsoluteClippingRect);
        skin->drawIcon(this, horizontal ? EGDI_CURSOR_RIGHT : EGDI_CURSOR_DOWN, parts.increase.getCenter(), 0, 0,
                       false, &AbsoluteClippingRect);
        // No thumb is drawn when there is nothing to scroll or the bar is disabled.
        if (maximum > minimum && isEnabled())
            skin->draw3DButtonPaneStandard(this, parts.thumb, &AbsoluteClippingRect);
    }
    IGUIElement::draw();
}

IGUIPageScrollBar* addPageScrollBar(IGUIEnvironment* environment, bool horizontal, const core::rect<s32>& rectangle,
                                    IGUIElement* parent, s32 id)
{
    // The caller gets a pointer without a reference of its own and must grab it to keep the bar
    // beyond its parent's hold.
    auto* bar = new CGUIPageScrollBar(horizontal, environment, parent ? parent : environment->getRootGUIElement(), id,
                                      rectangle);
    bar->drop(); // the parent holds it
    return bar;
}

}
