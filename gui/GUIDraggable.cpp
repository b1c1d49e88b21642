// Draggable frames (plain and skinned) and the plain element that shows one skin element.
#include <irrlicht/IGUIEnvironment.h>

#include "gui/gui_element_types.h"
#include "gui/skinned_elements.h"
#include "render/render_state.h"

using irr::core::position2di;
using irr::core::recti;

namespace irr::gui {

namespace {

// Every frame here attaches to the environment in renderState, so that device and its GUI must
// exist before a frame is constructed.
IGUIElement* parentOrRoot(IGUIElement* parent) { return parent ? parent : renderState.device.gui->getRootGUIElement(); }

} // namespace

GUIDraggable::GUIDraggable(const recti& rectangle, IGUIElement* parent, s32 id, bool transparent, bool onlySelf)
    : IGUIElement(toEngineType(OwnGuiElementType::draggable), renderState.device.gui, parentOrRoot(parent), id,
                  rectangle),
      mouseTransparent(transparent), dragOnlySelf(onlySelf)
{
}

GUIDraggable::~GUIDraggable() = default;

// A transparent frame claims no point for itself. Irrlicht asks the children first when it looks
// for the element under the mouse, so they can still be hit.
bool GUIDraggable::isPointInside(const position2di& point) const
{
    return !mouseTransparent && AbsoluteClippingRect.isPointInside(point);
}

// The frame itself or one of its direct children lies under the point.
bool GUIDraggable::heldBySelf(const position2di& at)
{
    // Null counts as the frame's own, because a transparent frame is never found under the point.
    // A button inside a child panel has the panel as its parent, so the test fails and no drag
    // starts.
    const IGUIElement* under = getElementFromPoint(at);
    return !under || under == this || under->getParent() == this;
}

bool GUIDraggable::startDrag(const position2di& at)
{
    // Start and current both take the press point, so OnPostRender sees no difference and the
    // frame stays put until the mouse moves.
    dragging = true;
    dragStart = dragCurrent = at;
    if (Parent)
        Parent->bringToFront(this);
    // Irrlicht offers mouse events to the focused element first, so the drag goes on when the
    // pointer outruns the frame.
    Environment->setFocus(this);
    return true;
}

bool GUIDraggable::OnEvent(const SEvent& event)
{
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const SEvent::SMouseInput& mouse = event.MouseInput;
        const position2di at(mouse.X, mouse.Y);
        switch (mouse.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            if (!dragOnlySelf || heldBySelf(at))
                return startDrag(at);
            break; // a press on a grandchild (a button in a panel) is the grandchild's
        case EMIE_LMOUSE_LEFT_UP:
            if (!dragging)
                break;
            // Movement gathered before the release is not lost: OnPostRender compares the two
            // points and does not look at this flag.
            dragging = false;
            if (Environment->hasFocus(this))
                Environment->removeFocus(this);
            return true;
        case EMIE_MOUSE_MOVED:
            if (!dragging)
                break;
            dragCurrent = at;
            return true;
        default:
            break;
        }
    }
    return IGUIElement::OnEvent(event);
}

// Once a frame: whatever the mouse gathered since the last one, in one move.
void GUIDraggable::OnPostRender(u32 timeMs)
{
    // A press at (100, 50) followed by moves to (105, 50) and (112, 57) gives one move by (12, 7),
    // and (112, 57) becomes the new start. While the frame is hidden the difference is kept.
    if (IsVisible && dragCurrent != dragStart) {
        move(dragCurrent - dragStart);
        dragStart = dragCurrent;
    }
    IGUIElement::OnPostRender(timeMs);
}

} // namespace irr::gui

namespace Skin {

SkinnedDraggable::SkinnedDraggable(const Skinnable* frameSkin, const recti& rectangle, irr::gui::IGUIElement* parent,
                                   irr::s32 id, bool transparent, bool onlySelf)
    : GUIDraggable(rectangle, parent, id, transparent, onlySelf), skin(frameSkin)
{
}

SkinnedDraggable::~SkinnedDraggable() = default;

void SkinnedDraggable::draw()
{
    // Returning here skips the base draw too, so the children vanish with the frame.
    if (!IsVisible)
        return;
    // Without a skin element the frame paints nothing itself, but its children are still drawn.
    if (const Skinnable* look = skin.get())
        look->draw(AbsoluteRect, irr::video::SColor(0xFFFFFFFF), &AbsoluteClippingRect, 0);
    IGUIElement::draw();
}

SkinnedElement::SkinnedElement(const recti& rectangle, const Skinnable* elementSkin, irr::gui::IGUIElement* parent,
                               irr::s32 id)
    : IGUIElement(toEngineType(OwnGuiElementType::skinned), renderState.device.gui,
                  parent ? parent : renderState.device.gui->getRootGUIElement(), id, rectangle),
      skin(elementSkin)
{
}

SkinnedElement::~SkinnedElement() = default;

void SkinnedElement::draw()
{
    if (!IsVisible)
        return;
    // The element's own colour goes to the skin here, where the draggable frame passes plain
    // white.
    if (const Skinnable* look = skin.get())
        look->draw(AbsoluteRect, colour, &AbsoluteClippingRect, 0);
    IGUIElement::draw();
}

} // namespace Skin
