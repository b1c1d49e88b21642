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
