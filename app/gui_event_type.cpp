// The one place where the engine's GUI, mouse and key events become the program's records and numbers.
#include "app/gui_event_type.h"

// Translates engine events into the program's own records, so that callbacks work with numbers
// that don't depend on the engine's enumerations. The two switch functions map event kinds and
// answer -1 for a kind without a number; makeGuiEvent and makeMouseEvent turn that into false and
// leave the caller's record untouched. A ProgramGuiEvent skips the mapping: its constructor stores
// a finished record behind a tagged user event, and programGuiEvent finds it again by that tag.
// Nothing here keeps state between calls.
int toGUIEventType(irr::gui::EGUI_EVENT_TYPE type)
{
    using namespace irr::gui;
    switch (type) {
    case EGET_ELEMENT_FOCUS_LOST: return GEVT_Focus_Lost;
    case EGET_ELEMENT_FOCUSED: return GEVT_Focus_Gained;
    case EGET_ELEMENT_HOVERED: return GEVT_Mouse_Over;
    case EGET_ELEMENT_LEFT: return GEVT_Mouse_Left;
    case EGET_ELEMENT_CLOSED: return GEVT_Closed;
    case EGET_BUTTON_CLICKED: return GEVT_Clicked;
    case EGET_SCROLL_BAR_CHANGED: return GEVT_Scrolled;
    case EGET_CHECKBOX_CHANGED: return GEVT_Checkbox_Toggled;
    case EGET_LISTBOX_CHANGED: return GEVT_Listbox_Changed;
    case EGET_LISTBOX_SELECTED_AGAIN: return GEVT_Listbox_Selected_Again;
    case EGET_FILE_SELECTED: return GEVT_File_Selected;
    case EGET_FILE_CHOOSE_DIALOG_CANCELLED: return GEVT_File_Select_Canceled;
    case EGET_MESSAGEBOX_YES: return GEVT_MSGBOX_Yes;
    case EGET_MESSAGEBOX_NO: return GEVT_MSGBOX_No;
    case EGET_MESSAGEBOX_OK: return GEVT_MSGBOX_Ok;
    case EGET_MESSAGEBOX_CANCEL: return GEVT_MSGBOX_Cancel;
    case EGET_EDITBOX_ENTER: return GEVT_EditBox_Enter_Pressed;
    case EGET_EDITBOX_CHANGED: return GEVT_EditBox_Changed;
    case EGET_TAB_CHANGED: return GEVT_Tab_Changed;
    case EGET_MENU_ITEM_SELECTED: return GEVT_Menu_Item_Selected;
    case EGET_COMBO_BOX_CHANGED: return GEVT_ComboBox_Changed;
    case EGET_SPINBOX_CHANGED: return GEVT_Spinbox_Changed;
    case EGET_TABLE_CHANGED: return GEVT_Table_Changed;
    case EGET_TABLE_HEADER_CHANGED: return GEVT_Table_Header_Changed;
    case EGET_TABLE_SELECTED_AGAIN: return GEVT_Table_Selected_Again;
    default: return -1;
    }
}

ProgramGuiEvent::ProgramGuiEvent(irr::gui::IGUIElement* caller, const GUIEventType type)
    : record{caller, nullptr, type}
{
    EventType = irr::EET_USER_EVENT;
    UserEvent.UserData1 = tag;
    UserEvent.UserData2 = type;
}

const GUIEvent* programGuiEvent(const irr::SEvent& event)
{
    // The type is tested first because the engine's event holds its kinds in a union: UserData1
    // means something only in a user event.
    if (event.EventType != irr::EET_USER_EVENT || event.UserEvent.UserData1 != ProgramGuiEvent::tag)
        return nullptr;
    // Only ProgramGuiEvent's constructor writes the tag, so the event is one.
    return &static_cast<const ProgramGuiEvent&>(event).record;
}

int toMouseEventType(irr::EMOUSE_INPUT_EVENT type)
{
    using namespace irr;
    switch (type) {
    case EMIE_LMOUSE_PRESSED_DOWN: return MET_LEFT_DOWN;
    case EMIE_RMOUSE_PRESSED_DOWN: return MET_RIGHT_DOWN;
    case EMIE_MMOUSE_PRESSED_DOWN: return MET_MIDDLE_DOWN;
    // In the engine's names LEFT_UP means released, so RMOUSE_LEFT_UP is the right button coming
    // up.
    case EMIE_LMOUSE_LEFT_UP: return MET_LEFT_UP;
    case EMIE_RMOUSE_LEFT_UP: return MET_RIGHT_UP;
    case EMIE_MMOUSE_LEFT_UP: return MET_MIDDLE_UP;
    case EMIE_MOUSE_MOVED: return MET_MOVED;
    case EMIE_MOUSE_WHEEL: return MET_WHEEL;
    case EMIE_LMOUSE_DOUBLE_CLICK: return MET_DBL_CLICK;
    case EMIE_LMOUSE_TRIPLE_CLICK: return MET_TRIPLE_CLICK;
    default: return -1;
    }
}

bool makeGuiEvent(const irr::SEvent& event, GUIEvent& out)
{
    // Must come before the type test below, which would reject the program's own events since they
    // travel as user events.
    if (const GUIEvent* own = programGuiEvent(event)) {
        out = *own;
        return true;
    }
    if (event.EventType != irr::EET_GUI_EVENT)
        return false;
    const int type = toGUIEventType(event.GUIEvent.EventType);
    if (type < 0)
        return false;
    out = {event.GUIEvent.Caller, event.GUIEvent.Element, type};
    return true;
}

bool makeMouseEvent(const irr::SEvent& event, MouseEvent& out)
{
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT)
        return false;
    const int type = toMouseEventType(event.MouseInput.Event);
    if (type < 0)
        return false;
    const irr::SEvent::SMouseInput& m = event.MouseInput;
    const unsigned char flags = (m.Shift ? 1 : 0) | (m.Control ? 2 : 0);
    // The mask keeps the left, right and middle bits and drops those of extra buttons: a state of
    // 13 (binary 1101) becomes 5, left and middle.
    out = {m.X, m.Y, m.Wheel, flags, m.ButtonStates & 7u, type};
    return true;
}

KeyEvent makeKeyEvent(const irr::SEvent& event, bool alt)
{
    // The event type is not checked here, so the caller must pass a key event.
    const irr::SEvent::SKeyInput& k = event.KeyInput;
    // wchar_t holds a whole code point here; scripts see UTF-16 units and take one unit per event.
    const unsigned code = unsigned(k.Char);
    // For example 0x20AC passes unchanged, while 0x1F600 becomes 0xFFFD instead of being cut to
    // 0xF600, a different character.
    const unsigned short unit = code > 0xFFFF ? 0xFFFD : static_cast<unsigned short>(code);
    // Shift and Control sit the other way round in keyBindingFlags: a press with Control gives 5
    // here but 3 there, so the two values can't be exchanged.
    const unsigned char flags = (k.PressedDown ? 1 : 0) | (k.Shift ? 2 : 0) | (k.Control ? 4 : 0);
    return {unit, unsigned(k.Key), flags, alt};
}
