// The GUI script interface's registration steps, each in its own file, run by registerGuiScriptApi in order.
#pragma once

#include <angelscript.h>

// gui_event_script.cpp: the enumerations (each registered where the interface's order puts it), the three event
// views and the two script interfaces.
void registerElementAlignment(AngelScript::asIScriptEngine* engine);
void registerWidgetEnumeration(AngelScript::asIScriptEngine* engine, const char* name);
void registerEventTypes(AngelScript::asIScriptEngine* engine);
void registerScriptedGuiHandler(AngelScript::asIScriptEngine* engine);
void registerGuiCallbackInterface(AngelScript::asIScriptEngine* engine);

// gui_element_script.cpp: `GuiElement` with its common methods and the focus and look-up functions; then every
// element type by the element pattern (gui_element_kinds.cpp holds the table of types).
void registerGuiElementBase(AngelScript::asIScriptEngine* engine);
void registerGuiElementTypes(AngelScript::asIScriptEngine* engine);
// `GuiScripted` by the same pattern, once its handler interface exists.
void registerScriptedElementType(AngelScript::asIScriptEngine* engine);
// A factory behaviour of an element type: "T" followed by the fixed rest of its declaration, a plain C function.
void registerElementFactory(AngelScript::asIScriptEngine* engine, const char* type, const char* rest,
                            const AngelScript::asSFuncPtr& function);

// gui_layout_widgets_script.cpp: the factories and own methods of `GuiPanel`, `GuiBar` and `GuiZoomRegion` (their
// rows in the table of element types call these).
void registerPanelScriptType(AngelScript::asIScriptEngine* engine);
void registerBarScriptType(AngelScript::asIScriptEngine* engine);
void registerZoomRegionScriptType(AngelScript::asIScriptEngine* engine);

// gui_skin_script.cpp: `Skinnable` with "getSkinnable" (right after the textures), and the factories and own
// methods of `GuiDraggable` and `GuiSkinnable` (their rows in the table of element types call these).
void registerSkinnableType(AngelScript::asIScriptEngine* engine);
void registerDraggableScriptType(AngelScript::asIScriptEngine* engine);
void registerSkinnedElementScriptType(AngelScript::asIScriptEngine* engine);
// gui_ext_text_script.cpp: the factory and own methods of `GuiExtText` (its row calls it).
void registerExtTextScriptType(AngelScript::asIScriptEngine* engine);

// gui_script_bindings.cpp: "reserveGuiID"; the animation, callback and escape-stack functions.
void registerReserveGuiId(AngelScript::asIScriptEngine* engine);
void registerGuiBindingFunctions(AngelScript::asIScriptEngine* engine);

// gui_own_windows_script.cpp: the factories and own members of `GuiMiniView` and `GuiWindow` (their rows call these),
// and the mini view's "setSystem" and "getSystem", registered once the universe's `System` exists.
void registerMiniViewScriptType(AngelScript::asIScriptEngine* engine);
void registerWindowScriptType(AngelScript::asIScriptEngine* engine);
void registerMiniViewSystemMethods();

// scripted_element_script.cpp: the factory and own method of `GuiScripted` (its row calls it).
void registerScriptedElementScriptType(AngelScript::asIScriptEngine* engine);

// drawing_script_api.cpp: the 2D drawing functions, the interface's last step.
void registerDrawingScriptApi(AngelScript::asIScriptEngine* engine);
