// The skinned button: the engine's button behaviour (press, toggle, click events) with the skin's drawing.
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/ITexture.h>

#include <unordered_set>

#include "gui/skinned_elements.h"

using irr::core::recti;
using namespace irr::gui;

namespace Skin {

namespace {

// Holds the address of each button between its constructor and its destructor. fromElement relies
// on it to tell these buttons from other elements before it casts.
std::unordered_set<const IGUIElement*> liveButtons; // main thread (the GUI's owner), like every element

// Swaps a counted reference. The new object is grabbed before the old one is dropped: if both are
// the same object and this was its last reference, the other order would destroy it. Null on
// either side is allowed, so passing null just lets go.
template <class T>
void replaceHeld(T*& held, T* with)
{
    if (with)
        with->grab();
    if (held)
        held->drop();
    held = with;
}

} // namespace

SkinnedButton::SkinnedButton(const Skinnable* buttonSkin, IGUIEnvironment* environment, IGUIElement* parent,
                             irr::s32 id, const recti& rectangle)
    : IGUIButton(environment, parent ? parent : environment->getRootGUIElement(), id, rectangle), skin(buttonSkin)
{
    // The tab order of -1 asks Irrlicht to pick the next free place in the tab group.
    setTabStop(true);
    setTabOrder(-1);
    liveButtons.insert(this);
}

SkinnedButton::~SkinnedButton()
{
    liveButtons.erase(this);
    replaceHeld(overrideFont, static_cast<IGUIFont*>(nullptr));
    replaceHeld(image, static_cast<irr::video::ITexture*>(nullptr));
    replaceHeld(pressedImage, static_cast<irr::video::ITexture*>(nullptr));
    replaceHeld(spriteBank, static_cast<IGUISpriteBank*>(nullptr));
}

// Only the address is looked up and nothing is read through the pointer, so null or an element of
// another kind gives null.
SkinnedButton* SkinnedButton::fromElement(IGUIElement* element)
{
    return liveButtons.count(element) ? static_cast<SkinnedButton*>(element) : nullptr;
}

void SkinnedButton::setOverrideFont(IGUIFont* font) { replaceHeld(overrideFont, font); }

// The override font wins over the skin's button font. With neither the result is null, and
// drawText then draws nothing.
IGUIFont* SkinnedButton::getActiveFont() const
{
    if (overrideFont)
        return overrideFont;
    IGUISkin* guiSkin = Environment->getSkin();
    return guiSkin ? guiSkin->getFont(EGDF_BUTTON) : nullptr;
}

void SkinnedButton::setImage(irr::video::ITexture* newImage)
{
    replaceHeld(image, newImage);
    imageRect = newImage ? recti({0, 0}, newImage->getOriginalSize()) : recti();
    // The first image also serves as the pressed one. After setImage(A) and then setImage(B), the
    // pressed image is still A until setPressedImage changes it.
    if (!pressedImage)
        setPressedImage(newImage);
}

void SkinnedButton::setImage(irr::video::ITexture* newImage, const recti& pos)
{
    replaceHeld(image, newImage);
    imageRect = pos;
    if (!pressedImage)
        setPressedImage(newImage, pos);
}

void SkinnedButton::setPressedImage(irr::video::ITexture* newImage)
{
    replaceHeld(pressedImage, newImage);
    pressedImageRect = newImage ? recti({0, 0}, newImage->getOriginalSize()) : recti();
}

void SkinnedButton::setPressedImage(irr::video::ITexture* newImage, const recti& pos)
{
    replaceHeld(pressedImage, newImage);
    pressedImageRect = pos;
}

void SkinnedButton::setSpriteBank(IGUISpriteBank* bank) { replaceHeld(spriteBank, bank); }

void SkinnedButton::setSprite(EGUI_BUTTON_STATE state, irr::s32 index, irr::video::SColor color, bool loop)
{
    // The unsigned cast turns a negative state into a huge number, so one comparison keeps both
    // ends of the array in bounds.
    if (unsigned(state) < unsigned(EGBS_COUNT))
        sprites[state] = {index, color, loop};
}

void SkinnedButton::setTextCentring(bool horizontal, bool vertical)
{
    textCentreX = horizontal;
    textCentreY = vertical;
}

// Goes straight to the parent's OnEvent. Both callers update the pressed state first, so a handler
// that asks a push button for its state sees the new one.
void SkinnedButton::sendClick()
{
    if (!Parent)
        return;
    irr::SEvent click;
    click.EventType = irr::EET_GUI_EVENT;
    click.GUIEvent.Caller = this;
    click.GUIEvent.Element = nullptr;
    click.GUIEvent.EventType = EGET_BUTTON_CLICKED;
    Parent->OnEvent(click);
}

// Return and Space press while held and click on release; a push button toggles on the release.
bool SkinnedButton::onKey(const irr::SEvent::SKeyInput& key)
{
    if (key.Key != irr::KEY_RETURN && key.Key != irr::KEY_SPACE)
        return false;
    if (key.PressedDown) {
        // A push button ignores the key going down, since it changes state on release, but the key
        // still counts as handled.
        if (!pushButton)
            setPressed(true);
        return true;
    }
    if (!pushButton && !pressed)
        return true; // the press went to another element
    setPressed(pushButton ? !pressed : false);
    sendClick();
    return true;
}

bool SkinnedButton::onMouse(const irr::SEvent::SMouseInput& mouse)
{
    const irr::core::position2di at(mouse.X, mouse.Y);
    if (mouse.Event == irr::EMIE_LMOUSE_PRESSED_DOWN) {
        // A press outside while the button has focus gives the focus up and reports the event as
        // unhandled.
        if (Environment->hasFocus(this) && !AbsoluteClippingRect.isPointInside(at)) {
            Environment->removeFocus(this);
            return false;
        }
        if (!pushButton)
            setPressed(true);
        // With the focus held, the release reaches this button even if the pointer has left it by
        // then, which lets onMouse cancel the press.
        Environment->setFocus(this);
        return true;
    }
    if (mouse.Event != irr::EMIE_LMOUSE_LEFT_UP)
        return false;
    // Must be read before setPressed below, because the click test compares the old state with the
    // new one.
    const bool wasPressed = pressed;
    // Letting go outside cancels: a plain button pops up without a click, and a push button keeps
    // its state.
    if (!AbsoluteClippingRect.isPointInside(at)) {
        if (!pushButton)
            setPressed(false);
        return true;
    }
    setPressed(pushButton ? !pressed : false);
    // A plain button clicks only if it was down, so a release whose press began elsewhere does
    // nothing. A push button going from up to down, or back, clicks each time.
    if ((!pushButton && wasPressed) || (pushButton && wasPressed != pressed))
        sendClick();
    return true;
}

bool SkinnedButton::OnEvent(const irr::SEvent& event)
{
    // A disabled button skips its own handling, and the base class passes the event up the parent
    // chain.
    if (!isEnabled())
        return IGUIElement::OnEvent(event);
    switch (event.EventType) {
    case irr::EET_KEY_INPUT_EVENT:
        if (onKey(event.KeyInput))
            return true;
        break;
    case irr::EET_GUI_EVENT:
        // A plain button held down when the focus goes elsewhere would otherwise stay down, as its
        // release may never arrive. A push button keeps its state. The event still goes on to the
        // parent.
        if (event.GUIEvent.Caller == this && event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && !pushButton)
            setPressed(false);
        break;
    case irr::EET_MOUSE_INPUT_EVENT:
        return onMouse(event.MouseInput);
    default:
        break;
    }
    return Parent ? Parent->OnEvent(event) : false;
}

void SkinnedButton::drawText()
{
    IGUIFont* font = getActiveFont();
    if (!font)
        return;
    recti where = AbsoluteRect;
    // Only the top edge moves. With a font that centres between the edges, text 10 high in a box
    // from 100 to 130 goes from 110 to 111, while text aligned to the top moves the full 2 pixels.
    if (pressed && pressOffset)
        where.UpperLeftCorner.Y += 2;
    where.UpperLeftCorner += textOffset;
    IGUISkin* guiSkin = Environment->getSkin();
    const irr::video::SColor colour =
        guiSkin ? guiSkin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT) : irr::video::SColor(0xFFFFFFFF);
    font->draw(Text.c_str(), where, colour, textCentreX, textCentreY, &AbsoluteClippingRect);
}

void SkinnedButton::draw()
{
    if (!IsVisible)
        return;
    // Pressed takes precedence over useAlpha, so a pressed button gets variant 2 either way.
    const int variant = pressed ? 2 : useAlpha ? 1 : 0;
    const Skinnable* look = skin.get();
    // Without text the whole look shifts by one pixel when pressed. With text the look stays in
    // place and drawText moves the words instead.
    if (Text.size() == 0) {
        recti where = AbsoluteRect;
        if (pressed && pressOffset)
            where += irr::core::position2di(1, 1);
        if (look)
            look->draw(where, irr::video::SColor(0xFFFFFFFF), &AbsoluteClippingRect, variant);
    } else {
        if (look)
            look->draw(AbsoluteRect, irr::video::SColor(0xFFFFFFFF), &AbsoluteClippingRect, variant);
        drawText();
    }
    IGUIElement::draw();
}

IGUIButton* addSkinnedButton(IGUIEnvironment* environment, const recti& rectangle, IGUIElement* parent, irr::s32 id,
                             const wchar_t* text)
{
    const Skinnable* look = findSkinnable(L"Button");
    // If the skin has no such element the caller gets the engine's own button, for which
    // fromElement returns null.
    if (!look)
        return environment->addButton(rectangle, parent, id, text);
    auto* button = new SkinnedButton(look, environment, parent, id, rectangle);
    button->setText(text);
    button->drop(); // the parent holds it
    return button;
}

} // namespace Skin
