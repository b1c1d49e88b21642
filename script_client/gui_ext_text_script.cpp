// The script face of rich text, `GuiExtText`: its factory and its methods.
#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IrrlichtDevice.h>

#include <string>

#include "app/app_state.h"
#include "app/process_state.h"
#include "gui/IGUIExtendedText.h"
#include "script/registration.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"

using namespace AngelScript;
using irr::gui::IGUIElement;
using irr::gui::IGUIExtendedText;
using irr::video::SColor;

namespace {

// The checked cast or the factory let only rich text through.
IGUIExtendedText* textOf(IGUIElement* element) { return static_cast<IGUIExtendedText*>(element); }

// Takes the arguments in script order, rectangle before parent, while createScriptExtendedText
// wants the parent first. Without an engine device or a GUI environment the script gets a null
// handle.
IGUIElement* makeExtText(const irr::core::recti& rectangle, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr;
    // Adoption counts the script's first handle, so the pointer returned here already carries the
    // reference that the script later releases.
    return gui ? adoptScriptElement(irr::gui::createScriptExtendedText(gui, parent, rectangle), false) : nullptr;
}

void setText(IGUIElement* e, const ScriptString* text)
{
    // A null string handle becomes an empty text. The named local keeps the buffer behind c_str()
    // alive during the call.
    const std::wstring wide = text ? text->wide() : std::wstring();
    e->setText(wide.c_str());
}

void setAlpha(IGUIElement* e, float factor)
{
    // Clamped to 0..1: 1.5 becomes 1 and -0.2 becomes 0.
    textOf(e)->setAlpha(factor < 0.0f ? 0.0f : factor > 1.0f ? 1.0f : factor);
}

void setShadow(IGUIElement* e, SColor colour) { textOf(e)->setShadowColor(colour); }
void setTextColor(IGUIElement* e, SColor colour) { textOf(e)->setDefaultColor(colour); }
void setMinimumBrightness(IGUIElement* e, int floor)
{
    // Clamped before the narrowing to u8, which would otherwise wrap: 300 would turn into 44
    // instead of 255.
    textOf(e)->setMinimumBrightness(irr::u8(floor < 0 ? 0 : floor > 255 ? 255 : floor));
}
void getTextColor(IGUIElement* e, SColor& colour) { colour = textOf(e)->getDefaultColor(); }

} // namespace

void registerExtTextScriptType(asIScriptEngine* engine)
{
    // The engine parses this declaration at once, so GuiExtText, recti and GuiElement must be
    // registered earlier. With `@+` the engine releases the parent handle itself after the call.
    engine->RegisterObjectBehaviour("GuiExtText", asBEHAVE_FACTORY, "GuiExtText@ f(const recti &in, GuiElement@+)",
                                    asFUNCTION(makeExtText), asCALL_CDECL);
    registerScriptMethods(engine, "GuiExtText",
                          {
                              {"void setText(const string@)", asFUNCTION(setText)},
                              {"void setAlpha(float)", asFUNCTION(setAlpha)},
                              {"void setShadow(Color)", asFUNCTION(setShadow)},
                              {"void setTextColor(Color)", asFUNCTION(setTextColor)},
                              {"void setMinimumBrightness(int)", asFUNCTION(setMinimumBrightness)},
                              {"void getTextColor(Color &out)", asFUNCTION(getTextColor)},
                          });
}
