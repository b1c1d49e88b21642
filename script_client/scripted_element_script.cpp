// The script face of scripted elements: the `GuiScripted` factory and "setAbsoluteClip".
#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>

#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/gui_widget_parts.h"
#include "script_client/script_drawing.h"
#include "script_client/internal/scripted_gui_element.h"

using namespace AngelScript;
using irr::core::recti;
using irr::gui::IGUIElement;

namespace {

// The element takes over the handle's reference; a null handler makes nothing and takes no id.
IGUIElement* makeScripted(const recti& rectangle, asIScriptObject* handler, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = scriptGui();
    if (!handler || !gui) {
        if (handler)
            handler->Release();
        return nullptr;
    }
    return adoptScriptElement(new irr::gui::ScriptedGuiElement(rectangle, gui, parent, -1, handler), true);
}

void setAbsoluteClip(const IGUIElement* e)
{
    if (e->isNotClipped())
        clearScriptDrawClip();
    else
        setScriptDrawClip(e->getAbsoluteClippingRect());
}

} // namespace

void registerScriptedElementScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiScripted", "@ f(const recti &in, ScriptedGuiHandler@, GuiElement@+)",
                           asFUNCTION(makeScripted));
    engine->RegisterObjectMethod("GuiScripted", "void setAbsoluteClip() const", asFUNCTION(setAbsoluteClip),
                                 asCALL_CDECL_OBJFIRST);
}
