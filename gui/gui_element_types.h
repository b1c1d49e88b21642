// Element type ids of the toolkit's own element classes, which script handles cast by (no RTTI across the engine
// library: an element's getType() is the only test that works on every element the engine hands back).
#pragma once
#include <irrlicht/EGUIElementTypes.h>

// Each own class returns its id from getType(); a class derived from an engine widget that keeps that widget's
// behaviour (a skinned button or window) keeps the engine's id instead. Values start past the engine's own ids
// (EGUIET_COUNT), so no engine element is ever taken for one of ours.
enum class OwnGuiElementType : int {
    draggable = irr::gui::EGUIET_COUNT + 1,
    skinned,
    extendedText,
    panel,
    miniView,
    bar,
    zoomRegion,
    scripted,
};

constexpr irr::gui::EGUI_ELEMENT_TYPE toEngineType(OwnGuiElementType type)
{
    return static_cast<irr::gui::EGUI_ELEMENT_TYPE>(type);
}
