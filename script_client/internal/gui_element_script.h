// The element pattern: how each script element type is registered, and the common methods every type carries.
#pragma once
#include <irrlicht/EGUIElementTypes.h>

namespace AngelScript {
class asIScriptEngine;
}

// One row per script element type, in registration order (gui_element_kinds.cpp). A later element type adds its
// row there: its script name, the element type ids its cast accepts (its own class returns an OwnGuiElementType id,
// gui/gui_element_types.h) and the registrar of its factories and own methods; the pattern does the rest.
struct GuiElementKind {
    const char* name;
    irr::gui::EGUI_ELEMENT_TYPE accepts[2]; // the second is EGUIET_COUNT when one is enough
    // Enumerations that the interface registers right before the type (its factories name them); null ends.
    const char* enumerationsBefore[3];
    // Factories and own methods; null while the type has only the casts and the common methods.
    void (*registerOwn)(AngelScript::asIScriptEngine* engine);
};

// The 24 methods common to every element type, added to the type of that name (same native behind each
// declaration on every type).
void registerGuiElementMethods(AngelScript::asIScriptEngine* engine, const char* type);
