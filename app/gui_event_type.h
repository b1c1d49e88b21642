// The program's own numbering of GUI event kinds, which native windows and scripts dispatch on, and its
// translation from the engine's.
#pragma once

#include <irrlicht/IEventReceiver.h>

// The values are fixed: scripts and data compare against them (13 and 21 are unused).
enum GUIEventType : int {
    GEVT_Focus_Lost = 0,
    GEVT_Focus_Gained = 1,
    GEVT_Mouse_Over = 2,
    GEVT_Mouse_Left = 3,
    GEVT_Closed = 4,
    GEVT_Clicked = 5,
    GEVT_Right_Clicked = 6,
    GEVT_Scrolled = 7,
    GEVT_Checkbox_Toggled = 8,
    GEVT_Listbox_Changed = 9,
    GEVT_Listbox_Selected_Again = 10,
    GEVT_Listbox_Hovered = 11,
    GEVT_File_Selected = 12,
    GEVT_File_Select_Canceled = 14,
    GEVT_MSGBOX_Yes = 15,
    GEVT_MSGBOX_No = 16,
    GEVT_MSGBOX_Ok = 17,
    GEVT_MSGBOX_Cancel = 18,
    GEVT_EditBox_Enter_Pressed = 19,
    GEVT_EditBox_Changed = 20,
    GEVT_Tab_Changed = 22,
    GEVT_Menu_Item_Selected = 23,
    GEVT_ComboBox_Changed = 24,
    GEVT_Spinbox_Changed = 25,
    GEVT_Table_Changed = 26,
    GEVT_Table_Header_Changed = 27,
    GEVT_Table_Selected_Again = 28,
};

// The program's kind for an engine GUI event, by name; -1 for engine events the program has no kind for
// (directory selection, edit-box marking, tree views).
int toGUIEventType(irr::gui::EGUI_EVENT_TYPE type);

namespace irr::gui {
class IGUIElement;
}

// The program's numbering of mouse events (double and triple clicks of the left button at 8 and 9).
enum MouseEventType : int {
    MET_LEFT_DOWN = 0,
    MET_RIGHT_DOWN = 1,
    MET_MIDDLE_DOWN = 2,
    MET_LEFT_UP = 3,
    MET_RIGHT_UP = 4,
    MET_MIDDLE_UP = 5,
    MET_MOVED = 6,
    MET_WHEEL = 7,
    MET_DBL_CLICK = 8,
    MET_TRIPLE_CLICK = 9,
};

// What callbacks and scripts receive of a GUI event: never the engine's record. Scripts read these fields through
// registered properties, so their order and widths are fixed.
struct GUIEvent {
    irr::gui::IGUIElement* Caller = nullptr;  // the element that raised it
    irr::gui::IGUIElement* Element = nullptr; // a second element it concerns, or null
    int EventType = GEVT_Clicked;              // a GUIEventType
};

// A GUI event the engine has no kind for (the toolkit list box's hovered item), raised by the program's own
// elements. The engine's GUI event holds only the engine's kinds: a number past them in its EGUI_EVENT_TYPE is a
// value the enumeration lacks, and loading it is undefined. So these travel up the element chain as the engine's
// user event, tagged, with the program's own record beside it; makeGuiEvent reads them like the engine's.
// Elements pass events on by reference, so the record arrives with the event; nothing copies these.
struct ProgramGuiEvent : irr::SEvent {
    // UserEvent.UserData1 of every program GUI event; no other user event of the program carries it.
    static constexpr irr::s32 tag = 0x51564745; // "QVGE"
    ProgramGuiEvent(irr::gui::IGUIElement* caller, GUIEventType type);
    ::GUIEvent record; // not the engine's union member of the same name
};

// The program's record when the event is a ProgramGuiEvent, else null.
const GUIEvent* programGuiEvent(const irr::SEvent& event);

struct MouseEvent {
    int X = 0, Y = 0;
    float Wheel = 0;
    unsigned char Flags = 0;   // bit 0 Shift, bit 1 Control
    unsigned ButtonStates = 0; // bit 0 left, bit 1 right, bit 2 middle held
    int Event = MET_MOVED;     // a MouseEventType
};

struct KeyEvent {
    unsigned short Char = 0;  // one UTF-16 unit; U+FFFD for a character beyond the first plane
    unsigned Key = 0;         // the engine's key code
    unsigned char Flags = 0;  // bit 0 pressed down, bit 1 Shift, bit 2 Control
    bool Alt = false;         // a byte of its own, after the flags
};

// The program's kind for an engine mouse event; -1 for the right and middle buttons' double and triple clicks,
// which the program has no number for.
int toMouseEventType(irr::EMOUSE_INPUT_EVENT type);

// The records for an engine event of the matching kind (for makeGuiEvent also a ProgramGuiEvent). False when the
// program has no number for the event (it is then not offered to callbacks or scripts).
bool makeGuiEvent(const irr::SEvent& event, GUIEvent& out);
bool makeMouseEvent(const irr::SEvent& event, MouseEvent& out);
// Alt comes from the key events seen so far: the engine's key record has no Alt flag.
KeyEvent makeKeyEvent(const irr::SEvent& event, bool alt);
