// The plain window drawn by the GUI skin, and the skinned window built on it with skinned title buttons.
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>

#include "gui/skinned_elements.h"
#include "render/render_state.h"

using irr::core::recti;
using namespace irr::gui;

namespace irr::gui {

namespace {

// Builds windows that carry three title buttons and can be dragged and closed with the mouse. The
// plain window's constructor adds ordinary buttons; the skinned window's constructor runs after
// it, drops those and puts skinned buttons into the same three pointers, so the inherited event
// code serves both. Events enter through OnEvent, which hands mouse input to handleMouse and a
// click on the close button to closedByButton. The drag state lasts from a press in the title
// strip to the release, a loss of focus or setDraggable(false).
IGUIButton* addTitleButton(IGUIEnvironment* environment, IGUIWindow* window, const recti& at, bool visible)
{
    IGUIButton* button = environment->addButton(at, window, -1, L"");
    button->setSubElement(true);
    button->setTabStop(false);
    button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    button->setVisible(visible);
    // The parent window holds the button as a child; this second reference belongs to the window's
    // member pointer and is given back in dropTitleButtons.
    button->grab();
    return button;
}

} // namespace

CGUIPlainWindow::CGUIPlainWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const recti& rectangle)
    : IGUIWindow(environment, parent ? parent : environment->getRootGUIElement(), id, rectangle)
{
    const s32 w = rectangle.getWidth();
    const s32 size = 16;
    // In a window 200 wide the buttons span 181 to 197, 162 to 178 and 143 to 159, leaving 3
    // pixels between them and at the right edge.
    closeButton = addTitleButton(environment, this, recti(w - size - 3, 3, w - 3, 3 + size), true);
    restoreButton = addTitleButton(environment, this, recti(w - 2 * (size + 3), 3, w - size - 6, 3 + size), false);
    minimizeButton = addTitleButton(environment, this, recti(w - 3 * (size + 3), 3, w - 2 * size - 9, 3 + size), false);
    // As a tab group the window keeps the Tab key cycling among its own children. The order -1
    // asks Irrlicht for the next free number.
    setTabGroup(true);
    setTabStop(true);
    setTabOrder(-1);
}

CGUIPlainWindow::~CGUIPlainWindow() { dropTitleButtons(); }

void CGUIPlainWindow::dropTitleButtons()
{
    // remove() gives back the parent's reference and drop() the member's own. The loop runs over
    // the addresses of the members so that it can null them, which lets the skinned constructor
    // refill them and makes a repeated call harmless.
    for (IGUIButton** button : {&closeButton, &minimizeButton, &restoreButton}) {
        if (!*button)
            continue;
        (*button)->remove();
        (*button)->drop();
        *button = nullptr;
    }
}

s32 CGUIPlainWindow::titleBarHeight() const { return 22; }

void CGUIPlainWindow::setDraggable(bool on)
{
    draggable = on;
    // handleMouse tests `draggable` at the press alone, so a drag under way has to be ended here
    // or it would go on.
    if (!on)
        dragging = false;
}

recti CGUIPlainWindow::getClientRect() const
{
    // Relative to the window's own corner: a 200 by 100 window with a 22 pixel bar gives (0, 22,
    // 200, 100). The virtual call lets a skin's title height count.
    return recti(0, titleBarHeight(), RelativeRect.getWidth(), RelativeRect.getHeight());
}

void CGUIPlainWindow::closedByButton()
{
    irr::SEvent closed;
    closed.EventType = EET_GUI_EVENT;
    closed.GUIEvent.Caller = this;
    closed.GUIEvent.Element = nullptr;
    closed.GUIEvent.EventType = EGET_ELEMENT_CLOSED;
    // The parent may consume it (a script that only hides the window); otherwise the window goes.
    if (Parent && Parent->OnEvent(closed))
        return;
    // This may release the last reference and destroy the window, so no member may be touched
    // afterwards, here or in OnEvent.
    remove();
}

// A press on the title bar starts a drag; moves follow the mouse while it stays inside the parent.
bool CGUIPlainWindow::handleMouse(const SEvent::SMouseInput& mouse)
{
    const core::position2di at(mouse.X, mouse.Y);
    switch (mouse.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        // Mouse positions are absolute: with the window's top at 50 and a bar of 22, presses down
        // to y 71 start a drag. Lower ones are left to the base class.
        if (!draggable || at.Y >= AbsoluteRect.UpperLeftCorner.Y + titleBarHeight())
            return false;
        dragging = true;
        dragStart = at;
        if (Parent)
            Parent->bringToFront(this);
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        if (!dragging)
            return false;
        dragging = false;
        return true;
    case EMIE_MOUSE_MOVED:
        if (!dragging)
            return false;
        // dragStart is not updated out there. A drag from x 100 that leaves the parent and comes
        // back at 130 moves the window by 30, so the same spot stays under the pointer.
        if (Parent && !Parent->getAbsolutePosition().isPointInside(at))
            return true; // the engine's rule: a window is never dragged out of its parent by the mouse
        // move() takes a distance, so dragStart must advance with it: going from 100 to 110 to 115
        // moves by 10, then 5.
        move(at - dragStart);
        dragStart = at;
        return true;
    default:
        return false;
    }
}

bool CGUIPlainWindow::OnEvent(const SEvent& event)
{
    if (isEnabled()) {
        if (event.EventType == EET_GUI_EVENT) {
            // The release may go to another element once the focus is gone. This branch and the
            // next do not return, so focus events still reach the base class.
            if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && event.GUIEvent.Caller == this)
                dragging = false;
            else if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED && Parent
                     && (event.GUIEvent.Caller == this || isMyChild(event.GUIEvent.Caller)))
                Parent->bringToFront(this);
            else if (event.GUIEvent.EventType == EGET_BUTTON_CLICKED && closeButton
                     && event.GUIEvent.Caller == closeButton) {
                closedByButton();
                return true;
            }
        } else if (event.EventType == EET_MOUSE_INPUT_EVENT && handleMouse(event.MouseInput)) {
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}

void CGUIPlainWindow::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    if (skin && (drawBackground || drawTitlebar)) {
        // A focused descendant counts too, so the title keeps its active colour while the user
        // works in a child element.
        const bool focused = Environment->hasFocus(this) || isMyChild(Environment->getFocus());
        const video::SColor title = skin->getColor(focused ? EGDC_ACTIVE_BORDER : EGDC_INACTIVE_BORDER);
        const recti titleRect =
            skin->draw3DWindowBackground(this, drawTitlebar, title, AbsoluteRect, &AbsoluteClippingRect);
        IGUIFont* font = skin->getFont(EGDF_WINDOW);
        if (drawTitlebar && font && Text.size()) {
            recti captionRect = titleRect;
            captionRect.UpperLeftCorner.X += skin->getSize(EGDS_TITLEBARTEXT_DISTANCE_X);
            captionRect.UpperLeftCorner.Y += skin->getSize(EGDS_TITLEBARTEXT_DISTANCE_Y);
            // Keeps the caption clear of one button's width and 5 pixels more. The text is centred
            // vertically, not horizontally.
            captionRect.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
            font->draw(Text, captionRect,
                       skin->getColor(focused ? EGDC_ACTIVE_CAPTION : EGDC_INACTIVE_CAPTION), false, true,
                       &AbsoluteClippingRect);
        }
    }
    // The children, title buttons included, are drawn last so that the background does not cover
    // them.
    IGUIElement::draw();
}

} // namespace irr::gui

namespace Skin {

namespace {

SkinnedButton* addSkinnedTitleButton(SkinnedGuiWindow* window, const Skinnable* look, const recti& at, bool visible)
{
    auto* button = new SkinnedButton(look, renderState.device.gui, window, -1, at);
    button->setSubElement(true);
    button->setTabStop(false);
    // Left and right keep their distance to the window's right edge; top and bottom to its top.
    button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    button->setVisible(visible);
    return button; // the construction reference stays: the window's getter holds it
}

} // namespace

SkinnedGuiWindow::SkinnedGuiWindow(const Skinnable* windowSkin, const Skinnable* titleButtonSkin,
                                   IGUIElement* parent, irr::s32 id, const recti& rectangle)
    : CGUIPlainWindow(renderState.device.gui, parent, id, rectangle), skin(windowSkin)
{
    // The base constructor has already made plain buttons. Overwriting the pointers without this
    // would leave those buttons in the window and lose their references.
    dropTitleButtons();
    const irr::s32 w = rectangle.getWidth();
    // In a window 200 wide the buttons span 170 to 200, 138 to 168 and 106 to 136, with 2 pixels
    // between them.
    closeButton = addSkinnedTitleButton(this, titleButtonSkin, recti(w - 30, 0, w, 14), true);
    restoreButton = addSkinnedTitleButton(this, titleButtonSkin, recti(w - 62, 0, w - 32, 14), false);
    minimizeButton = addSkinnedTitleButton(this, titleButtonSkin, recti(w - 94, 0, w - 64, 14), false);
    setTabGroup(true);
    setTabStop(true);
    setTabOrder(-1);
}

// The base destructor releases the skinned buttons through the shared pointers.
SkinnedGuiWindow::~SkinnedGuiWindow() = default;

irr::s32 SkinnedGuiWindow::titleBarHeight() const
{
    // The cast gives null for an empty skin or another kind of element; those, and a title height
    // of zero or less, fall back to 22.
    const auto* window = dynamic_cast<const SkinnedWindow*>(skin.get());
    return window && window->titleHeight > 0 ? window->titleHeight : CGUIPlainWindow::titleBarHeight();
}

void SkinnedGuiWindow::draw()
{
    if (!IsVisible)
        return;
    if (const Skinnable* look = skin.get())
        look->draw(AbsoluteRect, irr::video::SColor(0xFFFFFFFF), &AbsoluteClippingRect, 0);
    // Skips CGUIPlainWindow::draw on purpose: it would paint the GUI skin's background over the
    // look just drawn.
    IGUIElement::draw();
}

void setTitleButtonSkins(IGUIWindow* window, const Skinnable* close, const Skinnable* minimize,
                         const Skinnable* restore)
{
    if (!window)
        return;
    const std::pair<IGUIButton*, const Skinnable*> buttons[] = {{window->getCloseButton(), close},
                                                                {window->getMinimizeButton(), minimize},
                                                                {window->getMaximizeButton(), restore}};
    // Buttons that are not skinned ones are passed over and keep their appearance.
    for (const auto& [button, look] : buttons)
        if (SkinnedButton* skinned = SkinnedButton::fromElement(button))
            skinned->setSkin(look);
}

} // namespace Skin
