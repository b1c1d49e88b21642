// The script faces of the toolkit's layout widgets: `GuiPanel`, `GuiBar` and `GuiZoomRegion`, their factories and
// own methods. A method's object is always of its type: the factory made it, or the checked cast let it through.
#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IrrlichtDevice.h>

#include <string>

#include "app/app_state.h"
#include "app/process_state.h"
#include "gui/IGUIBar.h"
#include "gui/IGUIPageScrollBar.h"
#include "gui/IGUIPanel.h"
#include "script/registration.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"

using namespace AngelScript;
using irr::core::dimension2di;
using irr::core::recti;
using irr::core::vector2di;
using irr::gui::IGUIBar;
using irr::gui::IGUIElement;
using irr::gui::IGUIPageScrollBar;
using irr::gui::IGUIPanel;
using irr::gui::IGUIZoomRegion;
using irr::video::SColor;

namespace {

// Null while there is no engine device; each factory below tests for that before it creates
// anything.
irr::gui::IGUIEnvironment* guiEnvironment() { return appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr; }

// "T@ f(...)": the type's name and the fixed rest of the declaration.
void factory(asIScriptEngine* engine, const char* type, const char* rest, const asSFuncPtr& function)
{
    // For "GuiBar" the joined text is "GuiBar@ f(const recti &in, GuiElement@+)". The temporary
    // string lives until the registration call returns, so the pointer stays valid for it.
    engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, (std::string(type) + rest).c_str(), function,
                                    asCALL_CDECL);
}

// --- GuiPanel ---

IGUIPanel* panelOf(IGUIElement* element) { return static_cast<IGUIPanel*>(element); }
// The const overload lets the getters, which take a const element, read the panel without casting
// constness away.
const IGUIPanel* panelOf(const IGUIElement* element) { return static_cast<const IGUIPanel*>(element); }

// The script's ScrollBarMode values arrive as ints and are cast below. The vertical mode comes
// before the horizontal one, here and in the script declaration; swapping two ints would compile
// without complaint.
IGUIElement* makePanel(const recti& rectangle, bool background, int verticalMode, int horizontalMode,
                       IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    // Tested before addPanel, because adoptScriptElement uses its element without a null test.
    if (!gui)
        return nullptr;
    using irr::gui::ScrollBarMode;
    // The id -1 is only a placeholder: adoptScriptElement replaces it with the next element id.
    IGUIPanel* panel = irr::gui::addPanel(gui, rectangle, parent, -1, background, ScrollBarMode(verticalMode),
                                          ScrollBarMode(horizontalMode));
    // Must come before the ids are copied to the bars, which would otherwise receive the
    // placeholder -1. The return value can be ignored, since it is the same pointer. If the parent
    // is itself a panel, this call also updates that parent's scroll bars.
    adoptScriptElement(panel, false);
    // The bars carry the panel's id, so that a callback bound to the panel hears them scroll; the id came only now.
    panel->getVerticalScrollBar()->setID(panel->getID());
    panel->getHorizontalScrollBar()->setID(panel->getID());
    return panel;
}

void fitChildren(IGUIElement* e) { panelOf(e)->fitChildrenAuto(); }

// A hidden bar counts 0: its position may linger from when it showed.
int visiblePos(const IGUIPageScrollBar* bar) { return bar->isVisible() ? bar->getPos() : 0; }
int visibleMax(const IGUIPageScrollBar* bar) { return bar->isVisible() ? bar->getMax() : 0; }

// X comes from the horizontal bar and Y from the vertical one. With the horizontal bar hidden at
// 40 and the vertical one showing at 25, the result is (0, 25).
vector2di getScrollPos(const IGUIElement* e)
{
    const IGUIPanel* panel = panelOf(e);
    return {visiblePos(panel->getHorizontalScrollBar()), visiblePos(panel->getVerticalScrollBar())};
}

// The largest scroll position on each axis, not a size in the usual sense. With only the vertical
// bar showing and its maximum at 120, the result is (0, 120).
dimension2di getScrollBounds(const IGUIElement* e)
{
    const IGUIPanel* panel = panelOf(e);
    return {visibleMax(panel->getHorizontalScrollBar()), visibleMax(panel->getVerticalScrollBar())};
}

// The bars keep a position within their range; the layout pass then moves the children by them.
void setScrollPos(IGUIElement* e, const vector2di& at)
{
    IGUIPanel* panel = panelOf(e);
    // Both bars are set, hidden or not. For a hidden bar getScrollPos still reports 0 afterwards,
    // whatever position was passed here.
    panel->getHorizontalScrollBar()->setPos(at.X);
    panel->getVerticalScrollBar()->setPos(at.Y);
    panel->updateAbsolutePosition();
}

// Goes through setScrollPos rather than setting the bars directly, so the layout pass runs here
// too.
void resetScrollPosition(IGUIElement* e) { setScrollPos(e, {0, 0}); }
// Takes the colour by reference because the script declaration says `Color &in`. The bar's methods
// declare a plain `Color` and take it by value; each pair has to change together.
void setPanelOverrideColor(IGUIElement* e, const SColor& colour) { panelOf(e)->setOverrideColor(colour); }
void clearPanelOverrideColor(IGUIElement* e) { panelOf(e)->clearOverrideColor(); }

// --- GuiBar ---

IGUIBar* barOf(IGUIElement* element) { return static_cast<IGUIBar*>(element); }

IGUIElement* makeBar(const recti& rectangle, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    // The bar comes from an add-call that keeps its own reference rules, hence the false: adoption
    // must not drop a construction reference here.
    return gui ? adoptScriptElement(irr::gui::addBar(gui, rectangle, parent, -1), false) : nullptr;
}

// The percentage is handed on as the script gave it; no range is applied at this level, nor in
// setPct.
void setBar(IGUIElement* e, SColor fill, SColor empty, bool horizontal, float percent)
{
    barOf(e)->set(fill, empty, horizontal, percent);
}
void setBarColor(IGUIElement* e, SColor colour) { barOf(e)->setColor(colour); }
void setBarColors(IGUIElement* e, SColor fill, SColor empty) { barOf(e)->setColors(fill, empty); }
void setPct(IGUIElement* e, float percent) { barOf(e)->setPct(percent); }
void setHoriz(IGUIElement* e, bool horizontal) { barOf(e)->setHoriz(horizontal); }

// --- GuiZoomRegion ---

IGUIZoomRegion* regionOf(IGUIElement* element) { return static_cast<IGUIZoomRegion*>(element); }

// Both zoom limits are forwarded unchanged and in script order, the minimum first.
IGUIElement* makeZoomRegion(const recti& rectangle, float minZoom, float maxZoom, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    return gui ? adoptScriptElement(irr::gui::addZoomRegion(gui, rectangle, minZoom, maxZoom, parent, -1), false)
               : nullptr;
}

// Casts directly because regionOf accepts only a non-const element.
float getZoom(const IGUIElement* e) { return static_cast<const IGUIZoomRegion*>(e)->getZoom(); }
// The point is a pixel vector, which scripts know as pos2di, and arrives by reference to match
// `const pos2di &in`.
void setZoom(IGUIElement* e, float zoom, const vector2di& point) { regionOf(e)->setZoom(zoom, point); }

} // namespace

void registerPanelScriptType(asIScriptEngine* engine)
{
    // ScrollBarMode must already be registered as a script type, or the engine cannot parse this
    // declaration.
    factory(engine, "GuiPanel", "@ f(const recti &in, bool, ScrollBarMode, ScrollBarMode, GuiElement@+)",
            asFUNCTION(makePanel));
    // asFUNCTION discards the C++ signature, so the compiler cannot check these pairs. Parameter
    // order, by-value or by-reference passing and return type must be kept in step by hand. The
    // object is the first C++ parameter and does not appear in the declaration.
    registerScriptMethods(engine, "GuiPanel",
                          {
                              {"void fitChildren()", asFUNCTION(fitChildren)},
                              {"void resetScrollPosition()", asFUNCTION(resetScrollPosition)},
                              {"pos2di getScrollPos() const", asFUNCTION(getScrollPos)},
                              {"dim2di getScrollBounds() const", asFUNCTION(getScrollBounds)},
                              {"void setScrollPos(const pos2di &in)", asFUNCTION(setScrollPos)},
                              {"void setOverrideColor(Color &in)", asFUNCTION(setPanelOverrideColor)},
                              {"void clearOverrideColor()", asFUNCTION(clearPanelOverrideColor)},
                          });
}

void registerBarScriptType(asIScriptEngine* engine)
{
    factory(engine, "GuiBar", "@ f(const recti &in, GuiElement@+)", asFUNCTION(makeBar));
    // The two colours of set and setColors are fill first, then empty, which the declarations do
    // not show.
    registerScriptMethods(engine, "GuiBar",
                          {
                              {"void set(Color, Color, bool, float)", asFUNCTION(setBar)},
                              {"void setColor(Color)", asFUNCTION(setBarColor)},
                              {"void setColors(Color, Color)", asFUNCTION(setBarColors)},
                              {"void setPct(float)", asFUNCTION(setPct)},
                              {"void setHoriz(bool)", asFUNCTION(setHoriz)},
                          });
}

void registerZoomRegionScriptType(asIScriptEngine* engine)
{
    // The parent is passed as `@+`, so makeZoomRegion has no handle to release.
    factory(engine, "GuiZoomRegion", "@ f(const recti &in, float, float, GuiElement@+)", asFUNCTION(makeZoomRegion));
    registerScriptMethods(engine, "GuiZoomRegion",
                          {
                              {"float getZoom() const", asFUNCTION(getZoom)},
                              {"void setZoom(float, const pos2di &in)", asFUNCTION(setZoom)},
                          });
}
