// The script element types, one row each, and the element pattern that registers a row: its counted handle, the
// casts both ways, the common methods, then its own factories and methods.
#include <angelscript.h>
#include <irrlicht/IGUIElement.h>

#include <array>
#include <string>
#include <utility>

#include "gui/gui_element_types.h"
#include "script_client/internal/gui_element_script.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/gui_widget_parts.h"

using namespace AngelScript;
using irr::gui::IGUIElement;
using namespace irr::gui;

namespace {

// In registration order. The engine's widgets are told apart by the engine's own type ids (its message box is a
// window, its menu bar a context menu); the toolkit's own element types add rows here with their own ids.
constexpr GuiElementKind guiElementKinds[] = {
    {"GuiButton", {EGUIET_BUTTON, EGUIET_COUNT}, {}, registerButtonScriptType},
    {"GuiCheckBox", {EGUIET_CHECK_BOX, EGUIET_COUNT}, {}, registerCheckBoxScriptType},
    {"GuiContextMenu", {EGUIET_CONTEXT_MENU, EGUIET_MENU}, {}, registerContextMenuScriptType},
    {"GuiEditBox", {EGUIET_EDIT_BOX, EGUIET_COUNT}, {}, registerEditBoxScriptType},
    {"GuiListBox", {EGUIET_LIST_BOX, EGUIET_COUNT}, {}, registerListBoxScriptType},
    {"GuiComboBox", {EGUIET_COMBO_BOX, EGUIET_COUNT}, {}, registerComboBoxScriptType},
    {"GuiTable", {EGUIET_TABLE, EGUIET_COUNT}, {}, registerTableScriptType},
    {"GuiSpinBox", {EGUIET_SPIN_BOX, EGUIET_COUNT}, {}, registerSpinBoxScriptType},
    {"GuiStaticText", {EGUIET_STATIC_TEXT, EGUIET_COUNT}, {}, registerStaticTextScriptType},
    {"GuiImage", {EGUIET_IMAGE, EGUIET_COUNT}, {}, registerImageScriptType},
    {"GuiScrollBar", {EGUIET_SCROLL_BAR, EGUIET_COUNT}, {}, registerScrollBarScriptType},
    {"GuiDraggable", {toEngineType(OwnGuiElementType::draggable), EGUIET_COUNT}, {}, registerDraggableScriptType},
    {"GuiSkinnable", {toEngineType(OwnGuiElementType::skinned), EGUIET_COUNT}, {}, registerSkinnedElementScriptType},
    {"GuiExtText", {toEngineType(OwnGuiElementType::extendedText), EGUIET_COUNT}, {}, registerExtTextScriptType},
    {"GuiPanel", {toEngineType(OwnGuiElementType::panel), EGUIET_COUNT}, {"ScrollBarMode"}, registerPanelScriptType},
    {"GuiMiniView", {toEngineType(OwnGuiElementType::miniView), EGUIET_COUNT}, {"MiniViewMode"},
     registerMiniViewScriptType},
    {"GuiBar", {toEngineType(OwnGuiElementType::bar), EGUIET_COUNT}, {}, registerBarScriptType},
    {"GuiZoomRegion", {toEngineType(OwnGuiElementType::zoomRegion), EGUIET_COUNT}, {}, registerZoomRegionScriptType},
    {"GuiWindow", {EGUIET_WINDOW, EGUIET_MESSAGE_BOX}, {"WindowMode"}, registerWindowScriptType},
    // Registered on its own, after the scripted elements' handler interface.
    {"GuiScripted", {toEngineType(OwnGuiElementType::scripted), EGUIET_COUNT}, {}, registerScriptedElementScriptType},
};
constexpr std::size_t kindCount = std::size(guiElementKinds);

bool isKind(const IGUIElement* element, const GuiElementKind& kind)
{
    const EGUI_ELEMENT_TYPE type = element->getType();
    return type == kind.accepts[0] || (kind.accepts[1] != EGUIET_COUNT && type == kind.accepts[1]);
}

// One checked downcast per row: the element, or null when it is of another kind. The handle it returns is counted
// by the engine (an auto handle), like every other.
template <std::size_t K>
IGUIElement* castToKind(IGUIElement* element)
{
    return element && isKind(element, guiElementKinds[K]) ? element : nullptr;
}

// The one upcast every type shares.
IGUIElement* castToElement(IGUIElement* element) { return element; }

using CastFunction = IGUIElement* (*)(IGUIElement*);
template <std::size_t... K>
constexpr std::array<CastFunction, kindCount> makeCasts(std::index_sequence<K...>)
{
    return {&castToKind<K>...};
}
constexpr auto downcasts = makeCasts(std::make_index_sequence<kindCount>());

void method(asIScriptEngine* engine, const char* type, const std::string& decl, CastFunction cast)
{
    engine->RegisterObjectMethod(type, decl.c_str(), asFUNCTION(cast), asCALL_CDECL_OBJFIRST);
}

void registerKind(asIScriptEngine* engine, const GuiElementKind& kind, CastFunction downcast)
{
    const std::string t = kind.name;
    for (const char* enumeration : kind.enumerationsBefore)
        if (enumeration)
            registerWidgetEnumeration(engine, enumeration);
    engine->RegisterObjectType(kind.name, 0, asOBJ_REF);
    engine->RegisterObjectBehaviour(kind.name, asBEHAVE_ADDREF, "void f()", asFUNCTION(guiElementAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour(kind.name, asBEHAVE_RELEASE, "void f()", asFUNCTION(guiElementRelease),
                                    asCALL_CDECL_OBJFIRST);
    method(engine, "GuiElement", t + "@+ to" + t + "()", downcast);
    method(engine, "GuiElement", "const " + t + "@+ to" + t + "() const", downcast);
    method(engine, "GuiElement", t + "@+ opImplCast()", downcast);
    method(engine, "GuiElement", "const " + t + "@+ opImplCast() const", downcast);
    method(engine, kind.name, "GuiElement@+ toGuiElement()", castToElement);
    method(engine, kind.name, "const GuiElement@+ toGuiElement() const", castToElement);
    method(engine, kind.name, "GuiElement@+ opImplCast()", castToElement);
    method(engine, kind.name, "const GuiElement@+ opImplCast() const", castToElement);
    registerGuiElementMethods(engine, kind.name);
    if (kind.registerOwn)
        kind.registerOwn(engine);
}

} // namespace

void registerElementFactory(asIScriptEngine* engine, const char* type, const char* rest, const asSFuncPtr& function)
{
    engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, (std::string(type) + rest).c_str(), function,
                                    asCALL_CDECL);
}

void registerGuiElementTypes(asIScriptEngine* engine)
{
    for (std::size_t k = 0; k + 1 < kindCount; ++k)
        registerKind(engine, guiElementKinds[k], downcasts[k]);
}

void registerScriptedElementType(asIScriptEngine* engine)
{
    registerKind(engine, guiElementKinds[kindCount - 1], downcasts[kindCount - 1]);
}
