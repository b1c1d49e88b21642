// The one place where the engine's GUI event kinds become the program's.
#include "app/gui_event_type.h"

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
