// The console's input line: typing, the editing keys, paste, and drawing without allocating.
#include "controls/internal/console_input_line.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "controls/controls_state.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/text_convert.h"

using namespace irr;

namespace {

// An editable single line of text as a GUI element. Events enter through OnEvent, which hands key
// presses to onKey; an edit changes Text and the character index cursorAt, then calls textChanged
// to work out the cursor's pixel position and the scroll. Drawing relies on those stored values
// instead of measuring the text again, so a change to Text or cursorAt that skips textChanged
// would show the cursor in the wrong place. Enter does not run anything here: it is reported to
// the parent as an edit box event.
gui::IGUIFont* fontOf(gui::IGUIEnvironment* environment)
{
    gui::IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

constexpr s32 textInset = 3;

// The key that shows and hides the console ("~" unless rebound) closes it from its own input line too, instead of
// typing its character: the line leaves it to the key bindings, which run the console action. The record lives
// until the program ends, so it is looked up once it exists.
bool togglesConsole(EKEY_CODE key)
{
    static const NativeKeyAction* consoleAction = nullptr;
    if (!consoleAction)
        consoleAction = findKeyAction(L"console");
    // The mask keeps the table index within 0 to 255 whatever key code arrives.
    const KeyBinding& binding = controlsState.keyBindingTable[unsigned(key) & 0xFF];
    // The null test matters while the action is not yet found: a binding with a null target must
    // not count as a match.
    return consoleAction && binding.kind == KB_NativeAction && binding.target.action == consoleAction;
}

} // namespace

ConsoleInputLine::ConsoleInputLine(gui::IGUIEnvironment* environment, gui::IGUIElement* parent, s32 id,
                                   const core::recti& area)
    : IGUIElement(gui::EGUIET_ELEMENT, environment, parent, id, area)
{
    setTabStop(true);
    // A negative order asks Irrlicht to choose the next free tab number itself.
    setTabOrder(-1);
}

void ConsoleInputLine::setText(const wchar_t* text)
{
    // Null is taken as empty text. The cursor goes to the end, so clearing the line also brings
    // the scroll back to 0.
    Text = text ? text : L"";
    cursorAt = Text.size();
    textChanged();
}

// Adds up the widths of single characters from index from up to, but not including, to, stopping
// at the end of the text. Without a font the width is 0.
s32 ConsoleInputLine::widthOf(u32 from, u32 to) const
{
    gui::IGUIFont* font = fontOf(Environment);
    if (!font)
        return 0;
    s32 width = 0;
    for (u32 i = from; i < to && i < Text.size(); ++i) {
        const wchar_t one[2] = {Text[i], 0};
        width += s32(font->getDimension(one).Width);
    }
    return width;
}

// The cursor stays inside the visible part: the text scrolls left when it runs past the right edge.
void ConsoleInputLine::textChanged()
{
    // Measured from the start of the text, before scrolling; draw subtracts scrollX.
    cursorX = widthOf(0, cursorAt);
    const s32 room = std::max(AbsoluteRect.getWidth() - 2 * textInset - 2, 1);
    if (cursorX - scrollX > room)
        scrollX = cursorX - room;
    if (cursorX < scrollX)
        scrollX = cursorX;
    scrollX = std::max(scrollX, 0);
}

void ConsoleInputLine::insert(const wchar_t* text, u32 count)
{
    // Both halves are cut before the loop, because the loop moves cursorAt. Pasting x, a line end
    // and y between "ab" and "cd" gives "abxycd" and moves the cursor from 2 to 4.
    core::stringw after = Text.subString(cursorAt, Text.size() - cursorAt);
    core::stringw before = Text.subString(0, cursorAt);
    for (u32 i = 0; i < count; ++i)
        if (text[i] >= 32 && text[i] != 127) // line ends and controls of a paste are left out
            before.append(text[i]), ++cursorAt;
    before.append(after);
    Text = before;
    textChanged();
}

// True means the key is used up; false lets OnEvent pass it on to the base element.
bool ConsoleInputLine::onKey(const SEvent::SKeyInput& key)
{
    if (!key.PressedDown)
        return false;
    if (key.Control) {
        if (key.Key == KEY_KEY_V) {
            IOSOperator* os = Environment ? Environment->getOSOperator() : nullptr;
            const c8* pasted = os ? os->getTextFromClipboard() : nullptr;
            if (pasted) {
                const std::wstring wide = toWide(pasted);
                insert(wide.c_str(), u32(wide.size()));
            }
            // The shortcut is used up even when the clipboard gives nothing.
            return true;
        }
        return false; // other shortcuts belong to the key bindings
    }
    // Must come before the switch and the insert below, or the toggle key would be typed into the
    // line.
    if (togglesConsole(key.Key))
        return false;
    switch (key.Key) {
    case KEY_RETURN: {
        if (!Parent)
            return true;
        SEvent entered;
        entered.EventType = EET_GUI_EVENT;
        entered.GUIEvent.Caller = this;
        entered.GUIEvent.Element = nullptr;
        entered.GUIEvent.EventType = gui::EGET_EDITBOX_ENTER;
        // The text is not cleared here; the console window's handler reads it, empties the line
        // and runs the command.
        Parent->OnEvent(entered);
        return true;
    }
    case KEY_BACK:
        if (cursorAt > 0) {
            // The character before the cursor goes first, then the cursor steps back over the gap,
            // and only then is the position measured.
            Text.erase(cursorAt - 1);
            --cursorAt;
            textChanged();
        }
        return true;
    case KEY_DELETE:
        if (cursorAt < Text.size()) {
            Text.erase(cursorAt);
            textChanged();
        }
        return true;
    // The index is unsigned, so stepping left from 0 would wrap around without the test.
    case KEY_LEFT: cursorAt = cursorAt > 0 ? cursorAt - 1 : 0; textChanged(); return true;
    case KEY_RIGHT: cursorAt = std::min(cursorAt + 1, Text.size()); textChanged(); return true;
    case KEY_HOME: cursorAt = 0; textChanged(); return true;
    case KEY_END: cursorAt = Text.size(); textChanged(); return true;
    default: break;
    }
    // Keys that carry no printable character, such as function keys, are left to others.
    if (key.Char < 32 || key.Char == 127)
        return false;
    insert(&key.Char, 1);
    return true;
}

bool ConsoleInputLine::OnEvent(const SEvent& event)
{
    // A disabled line neither edits nor takes the focus; its events go straight to the base
    // element.
    if (isEnabled()) {
        if (event.EventType == EET_KEY_INPUT_EVENT && onKey(event.KeyInput))
            return true;
        if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) {
            if (Environment)
                Environment->setFocus(this);
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}

void ConsoleInputLine::draw()
{
    if (!IsVisible)
        return;
    gui::IGUISkin* skin = Environment->getSkin();
    if (!skin)
        return;
    skin->draw3DSunkenPane(this, skin->getColor(gui::EGDC_WINDOW), false, true, AbsoluteRect,
                           &AbsoluteClippingRect);
    core::recti inner = AbsoluteRect;
    inner.UpperLeftCorner.X += textInset;
    inner.LowerRightCorner.X -= textInset;
    core::recti clip = inner;
    // Scrolled text begins left of the inner area, so this clip is what hides the part that has
    // moved out.
    clip.clipAgainst(AbsoluteClippingRect);
    gui::IGUIFont* font = skin->getFont();
    if (font && Text.size()) {
        core::recti at = inner;
        at.UpperLeftCorner.X -= scrollX;
        font->draw(Text, at, skin->getColor(gui::EGDC_BUTTON_TEXT), false, true, &clip);
    }
    if (Environment->hasFocus(this)) {
        // At the scroll limit this is 584 pixels into an inner width of 586, so the one-pixel
        // cursor still falls inside the clip.
        const s32 x = inner.UpperLeftCorner.X + cursorX - scrollX;
        const s32 h = font ? s32(font->getDimension(L"A").Height) : AbsoluteRect.getHeight() - 4;
        const s32 top = AbsoluteRect.getCenter().Y - h / 2;
        Environment->getVideoDriver()->draw2DRectangle(skin->getColor(gui::EGDC_BUTTON_TEXT),
                                                       core::recti(x, top, x + 1, top + h), &clip);
    }
    IGUIElement::draw();
}
