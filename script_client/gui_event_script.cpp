// What scripts see of input: the enumerations of GUI constants, the three read-only event views over the
// program's event records, and the interfaces `GuiCallback` and `ScriptedGuiHandler`.
#include <angelscript.h>

#include <cstring>
#include <iterator>

#include "app/gui_event_type.h"
#include "script/registration.h"
#include "script_client/internal/gui_script_parts.h"

using namespace AngelScript;

namespace {

// Each value is a single bit, so a script can join them with `|`: BA_Background | BA_UseAlpha
// gives 1 + 4 = 5.
const ScriptEnumValue buttonAppearance[] = {{"BA_Background", 1}, {"BA_ScaleImage", 2}, {"BA_UseAlpha", 4}};
// Rows stand in registration order, not value order: SBM_Auto comes last but has the value 0, so a
// mode left at zero means Auto, not Invisible.
const ScriptEnumValue scrollBarMode[] = {{"SBM_Invisible", 1}, {"SBM_Visible", 2}, {"SBM_Auto", 0}};
const ScriptEnumValue miniViewMode[] = {{"MVM_Top", 0}, {"MVM_Side", 1}};
// Single bits again, to be combined: WM_Close | WM_Resize is 1 + 4 = 5. A further flag would need
// the next free bit, 16.
const ScriptEnumValue windowMode[] = {{"WM_Close", 1}, {"WM_Minimize", 2}, {"WM_Resize", 4}, {"WM_Modal", 8}};

// A half-open range into one of the arrays above, which differ in length. The row owns nothing;
// the arrays have static lifetime, so the pointers stay valid.
struct WidgetEnumeration {
    const char* name;
    const ScriptEnumValue* begin;
    const ScriptEnumValue* end;
};
// The names are lookup keys: `registerWidgetEnumeration` compares them with the text its caller
// passes, such as the "WindowMode" in the GuiWindow row of the element kinds. Renaming one here
// means renaming it there too.
const WidgetEnumeration widgetEnumerations[] = {
    {"ButtonAppearance", std::begin(buttonAppearance), std::end(buttonAppearance)},
    {"ScrollBarMode", std::begin(scrollBarMode), std::end(scrollBarMode)},
    {"MiniViewMode", std::begin(miniViewMode), std::end(miniViewMode)},
    {"WindowMode", std::begin(windowMode), std::end(windowMode)},
};

// The flag bits cannot be properties: each getter answers 0 or 1.
bool mouseShift(const MouseEvent& e) { return e.Flags & 1; }
// Ctrl is bit 1 and shift bit 0, so Flags == 3 answers true to both.
bool mouseCtrl(const MouseEvent& e) { return (e.Flags >> 1) & 1; }
// Left, right and middle are bits 0, 1 and 2 of the mask: ButtonStates == 5 means left and middle
// are held and right is not.
bool leftPressed(const MouseEvent& e) { return e.ButtonStates & 1; }
bool rightPressed(const MouseEvent& e) { return (e.ButtonStates >> 1) & 1; }
bool middlePressed(const MouseEvent& e) { return (e.ButtonStates >> 2) & 1; }
// Key records lay out Flags differently from mouse records: bit 0 is pressed, bit 1 shift, bit 2
// ctrl. Flags == 5 is thus a press with ctrl, whereas in a mouse record bit 0 would mean shift.
bool keyPressed(const KeyEvent& e) { return e.Flags & 1; }
bool keyShift(const KeyEvent& e) { return (e.Flags >> 1) & 1; }
bool keyCtrl(const KeyEvent& e) { return (e.Flags >> 2) & 1; }
// Returns the bare pointer without counting it; the `@+` in the registered declaration makes
// AngelScript add the reference for the script's handle. Null passes through as a null handle.
irr::gui::IGUIElement* secondElement(const GUIEvent& e) { return e.Element; }

// `GuiElement` must already be registered, because the declarations below name it.
void registerGuiEventType(asIScriptEngine* engine)
{
    // Values come from the program's own constants, so a script's comparison with EventType
    // matches what native code stored. The enumeration precedes the property that uses it as its
    // type.
    registerScriptEnum(engine, "GUIEventType",
                       {
                           {"GEVT_Focus_Lost", GEVT_Focus_Lost},
                           {"GEVT_Focus_Gained", GEVT_Focus_Gained},
                           {"GEVT_Mouse_Over", GEVT_Mouse_Over},
                           {"GEVT_Mouse_Left", GEVT_Mouse_Left},
                           {"GEVT_Closed", GEVT_Closed},
                           {"GEVT_Clicked", GEVT_Clicked},
                           {"GEVT_Right_Clicked", GEVT_Right_Clicked},
                           {"GEVT_Scrolled", GEVT_Scrolled},
                           {"GEVT_Checkbox_Toggled", GEVT_Checkbox_Toggled},
                           {"GEVT_Listbox_Changed", GEVT_Listbox_Changed},
                           {"GEVT_Listbox_Selected_Again", GEVT_Listbox_Selected_Again},
                           {"GEVT_Listbox_Hovered", GEVT_Listbox_Hovered},
                           {"GEVT_File_Selected", GEVT_File_Selected},
                           {"GEVT_File_Select_Canceled", GEVT_File_Select_Canceled},
                           {"GEVT_MSGBOX_Yes", GEVT_MSGBOX_Yes},
                           {"GEVT_MSGBOX_No", GEVT_MSGBOX_No},
                           {"GEVT_MSGBOX_Ok", GEVT_MSGBOX_Ok},
                           {"GEVT_MSGBOX_Cancel", GEVT_MSGBOX_Cancel},
                           {"GEVT_EditBox_Enter_Pressed", GEVT_EditBox_Enter_Pressed},
                           {"GEVT_EditBox_Changed", GEVT_EditBox_Changed},
                           {"GEVT_Tab_Changed", GEVT_Tab_Changed},
                           {"GEVT_Menu_Item_Selected", GEVT_Menu_Item_Selected},
                           {"GEVT_ComboBox_Changed", GEVT_ComboBox_Changed},
                           {"GEVT_Spinbox_Changed", GEVT_Spinbox_Changed},
                           {"GEVT_Table_Changed", GEVT_Table_Changed},
                           {"GEVT_Table_Header_Changed", GEVT_Table_Header_Changed},
                           {"GEVT_Table_Selected_Again", GEVT_Table_Selected_Again},
                       });
    // With asOBJ_NOCOUNT a script handle does not keep the record alive, so the view is good only
    // as long as the native record exists.
    engine->RegisterObjectType("GUIEvent", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterObjectMethod("GUIEvent", "GuiElement@+ get_Element() const", asFUNCTION(secondElement),
                                 asCALL_CDECL_OBJFIRST);
    // The properties themselves are not declared const; the `const GUIEvent&` in the callback
    // signatures is what stops scripts writing to them.
    registerScriptProperties(engine, "GUIEvent",
                             {{"GuiElement@ Caller", asOFFSET(GUIEvent, Caller)},
                              {"GUIEventType EventType", asOFFSET(GUIEvent, EventType)}});
}

void registerMouseEventType(asIScriptEngine* engine)
{
    registerScriptEnum(engine, "MouseEventType",
                       {
                           {"MET_LEFT_UP", MET_LEFT_UP},
                           {"MET_LEFT_DOWN", MET_LEFT_DOWN},
                           {"MET_RIGHT_UP", MET_RIGHT_UP},
                           {"MET_RIGHT_DOWN", MET_RIGHT_DOWN},
                           {"MET_MIDDLE_UP", MET_MIDDLE_UP},
                           {"MET_MIDDLE_DOWN", MET_MIDDLE_DOWN},
                           {"MET_DBL_CLICK", MET_DBL_CLICK},
                           {"MET_TRIPLE_CLICK", MET_TRIPLE_CLICK},
                           {"MET_MOVED", MET_MOVED},
                           {"MET_WHEEL", MET_WHEEL},
                       });
    engine->RegisterObjectType("MouseEvent", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // `buttons` exposes the whole mask that the isLeftPressed, isMiddlePressed and isRightPressed
    // methods read bit by bit.
    registerScriptProperties(engine, "MouseEvent",
                             {{"int x", asOFFSET(MouseEvent, X)},
                              {"int y", asOFFSET(MouseEvent, Y)},
                              {"uint buttons", asOFFSET(MouseEvent, ButtonStates)}});
    registerScriptMethods(engine, "MouseEvent",
                          {{"bool get_ctrl() const", asFUNCTION(mouseCtrl)},
                           {"bool get_shift() const", asFUNCTION(mouseShift)}});
    registerScriptProperties(engine, "MouseEvent",
                             {{"float wheel", asOFFSET(MouseEvent, Wheel)},
                              {"MouseEventType EventType", asOFFSET(MouseEvent, Event)}});
    registerScriptMethods(engine, "MouseEvent",
                          {{"bool isLeftPressed() const", asFUNCTION(leftPressed)},
                           {"bool isMiddlePressed() const", asFUNCTION(middlePressed)},
                           {"bool isRightPressed() const", asFUNCTION(rightPressed)}});
}

void registerKeyEventType(asIScriptEngine* engine)
{
    engine->RegisterObjectType("KeyEvent", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // Alt has a bool field of its own, so it can be bound by offset, unlike shift and ctrl, which
    // are bits of Flags.
    registerScriptProperties(engine, "KeyEvent", {{"bool alt", asOFFSET(KeyEvent, Alt)}});
    registerScriptMethods(engine, "KeyEvent",
                          {{"bool get_ctrl() const", asFUNCTION(keyCtrl)},
                           {"bool get_shift() const", asFUNCTION(keyShift)},
                           {"bool get_pressed() const", asFUNCTION(keyPressed)}});
    // AngelScript reads memory at the offset using the declared type and does not check it against
    // the C++ field, so a change to the width of Char or Key must be repeated here.
    registerScriptProperties(engine, "KeyEvent",
                             {{"uint16 char", asOFFSET(KeyEvent, Char)}, {"uint key", asOFFSET(KeyEvent, Key)}});
}

// The fifth row, the optional hover test, is not part of the interface: scripted elements look it up on the
// handler's class when they are made.
const char* const handlerMethods[] = {
    "void draw(GuiElement@)",
    "EventReturn onKeyEvent(GuiElement@,const KeyEvent&)",
    "EventReturn onMouseEvent(GuiElement@,const MouseEvent&)",
    "EventReturn onGUIEvent(GuiElement@,const GUIEvent&)",
    "EventReturn hoverCheck(const GuiElement@,const pos2di&)",
};

} // namespace

// Must run before the common element methods are registered, as their setAlignment declaration
// names this type. The horizontal and vertical names share values (EA_Left and EA_Top are both 0),
// and the native setAlignment casts the number straight to the engine's EGUI_ALIGNMENT, so the
// numbers have to agree with that enumeration.
void registerElementAlignment(asIScriptEngine* engine)
{
    registerScriptEnum(engine, "ElementAlignment",
                       {{"EA_Left", 0}, {"EA_Top", 0}, {"EA_Center", 2}, {"EA_Right", 1}, {"EA_Bottom", 1},
                        {"EA_Scale", 3}});
}

// Runs just before the element type whose methods may use the enumeration. A name without a row in
// the table registers nothing and reports nothing.
void registerWidgetEnumeration(asIScriptEngine* engine, const char* name)
{
    for (const WidgetEnumeration& e : widgetEnumerations) {
        // Compares the text, since equal string literals from different source files need not
        // share an address.
        if (std::strcmp(e.name, name) != 0)
            continue;
        engine->RegisterEnum(name);
        for (const ScriptEnumValue* value = e.begin; value != e.end; ++value)
            engine->RegisterEnumValue(name, value->name, value->value);
    }
}

// Comes after `GuiElement` and before the two interfaces below, whose method declarations name
// these event types and EventReturn.
void registerEventTypes(asIScriptEngine* engine)
{
    registerGuiEventType(engine);
    registerMouseEventType(engine);
    registerKeyEventType(engine);
    registerScriptEnum(engine, "EventReturn", {{"ER_Pass", 0}, {"ER_Absorb", 1}, {"ER_Ignore", 2}});
}

void registerScriptedGuiHandler(asIScriptEngine* engine)
{
    engine->RegisterInterface("ScriptedGuiHandler");
    // Stops at 4 to leave out hoverCheck: a script class must implement every method of an
    // interface, so registering the fifth row would make the optional test compulsory.
    for (int i = 0; i < 4; ++i)
        engine->RegisterInterfaceMethod("ScriptedGuiHandler", handlerMethods[i]);
}

void registerGuiCallbackInterface(asIScriptEngine* engine)
{
    engine->RegisterInterface("GuiCallback");
    // A plain `&`, without `in`, passes the record itself rather than a copy; AngelScript allows
    // that here because GUIEvent is a reference type.
    engine->RegisterInterfaceMethod("GuiCallback", "bool OnEvent(const GUIEvent&)");
}
