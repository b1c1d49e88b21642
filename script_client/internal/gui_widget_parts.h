// The script faces of the engine's widgets (gui_widget_script.cpp, gui_list_widget_script.cpp): the registrars
// their rows in the table of element types call, and the text and texture helpers they share.
#pragma once
#include <string>

namespace AngelScript {
class asIScriptEngine;
}
namespace irr {
namespace gui {
class IGUIElement;
class IGUIEnvironment;
}
namespace video {
class ITexture;
}
}
class ScriptString;

void registerButtonScriptType(AngelScript::asIScriptEngine* engine);
void registerCheckBoxScriptType(AngelScript::asIScriptEngine* engine);
void registerContextMenuScriptType(AngelScript::asIScriptEngine* engine);
void registerEditBoxScriptType(AngelScript::asIScriptEngine* engine);
void registerListBoxScriptType(AngelScript::asIScriptEngine* engine);
void registerComboBoxScriptType(AngelScript::asIScriptEngine* engine);
void registerTableScriptType(AngelScript::asIScriptEngine* engine);
void registerSpinBoxScriptType(AngelScript::asIScriptEngine* engine);
void registerStaticTextScriptType(AngelScript::asIScriptEngine* engine);
void registerImageScriptType(AngelScript::asIScriptEngine* engine);
void registerScrollBarScriptType(AngelScript::asIScriptEngine* engine);

// The program's GUI environment, which the factories create in; null before the device exists.
irr::gui::IGUIEnvironment* scriptGui();
// The texture of the named material's first layer; the error material's for a name without an entry.
irr::video::ITexture* materialTexture(const std::wstring& name);
// A "const string@+" argument's text: a null handle is no text.
std::wstring textOf(const ScriptString* text);
// A new string with the element's text ("string@ getText() const").
ScriptString* elementText(const irr::gui::IGUIElement* e);
// "void setText(const string@)": null sets an empty text.
void setElementText(irr::gui::IGUIElement* e, const ScriptString* text);
