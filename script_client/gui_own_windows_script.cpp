// The script faces of the mini view and the script window: `GuiMiniView` with its display switches and the shown
// system, and `GuiWindow` with its close, minimize and resize handling.
#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>

#include <cstddef>
#include <string>

#include "gui/gui_element_ids.h"
#include "gui/mini_view.h"
#include "gui/script_window.h"
#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/gui_widget_parts.h"
#include "universe/solar_system.h"

using namespace AngelScript;
using irr::core::recti;
using irr::gui::IGUIElement;
using irr::gui::MiniView;
using irr::gui::ScriptWindow;

namespace {

// --- GuiMiniView ---

MiniView* viewOf(IGUIElement* element) { return static_cast<MiniView*>(element); }

// A null parent leaves the view without one: it shows once a script gives it a parent.
IGUIElement* makeMiniView(const recti& rectangle, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = scriptGui();
    return gui ? adoptScriptElement(new MiniView(rectangle, gui, parent, -1), true) : nullptr;
}

void updateMiniView(IGUIElement* e) { viewOf(e)->update(); }
void setSystem(IGUIElement* e, solarSystem* system) { viewOf(e)->setObject(system); }
generic_object* getSystem(IGUIElement* e) { return viewOf(e)->getObject(); }

// The switches are plain fields of the view, which scripts read and write in place. The view's address is the
// element's (the engine element is its only, first base).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define VIEW_FIELD(name) int(offsetof(MiniView, name))

// --- GuiWindow ---

constexpr int windowClose = 1, windowMinimize = 2, windowResize = 4, windowModal = 8;

IGUIElement* makeWindow(const recti& rectangle, const ScriptString* title, int mode, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = scriptGui();
    if (!gui)
        return nullptr;
    irr::gui::ScriptWindowIds ids{takeGuiElementId(), 0};
    if (mode & windowMinimize)
        ids.buttons = takeGuiElementId();
    const std::wstring text = textOf(title);
    ScriptWindow* window = irr::gui::makeScriptWindow(gui, rectangle, text.c_str(), parent, ids,
                                                      mode & windowModal, mode & windowClose,
                                                      mode & windowMinimize, mode & windowResize);
    registerGuiElementHandle(window);
    guiElementAddRef(window);
    window->drop(); // the parent and the script's handle own it now
    return window;
}

ScriptWindow* windowOf(IGUIElement* e) { return ScriptWindow::fromElement(e); }
void setResizable(IGUIElement* e, bool on)
{
    if (ScriptWindow* w = windowOf(e))
        w->setResizable(on);
}
void setWindowsDragMode(IGUIElement* e, bool on)
{
    if (ScriptWindow* w = windowOf(e))
        w->setWindowsDragMode(on);
}

} // namespace

void registerMiniViewScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiMiniView", "@ f(const recti &in, GuiElement@+)", asFUNCTION(makeMiniView));
    engine->RegisterObjectMethod("GuiMiniView", "void update()", asFUNCTION(updateMiniView), asCALL_CDECL_OBJFIRST);
    registerScriptProperties(engine, "GuiMiniView",
                             {
                                 {"bool display_planets", VIEW_FIELD(display_planets)},
                                 {"bool display_units", VIEW_FIELD(display_units)},
                                 {"bool display_smallunits", VIEW_FIELD(display_smallunits)},
                                 {"bool display_oddities", VIEW_FIELD(display_oddities)},
                                 {"bool display_names", VIEW_FIELD(display_names)},
                                 {"bool display_orbits", VIEW_FIELD(display_orbits)},
                                 {"MiniViewMode mode", VIEW_FIELD(mode)},
                             });
}
#undef VIEW_FIELD
#pragma GCC diagnostic pop

// Only where the universe's script interface is registered too (the program; not a GUI-only test set-up).
void registerMiniViewSystemMethods()
{
    if (!scriptState.clientEngine || !scriptState.clientEngine->GetTypeInfoByName("System"))
        return;
    scriptState.clientEngine->RegisterObjectMethod("GuiMiniView", "void setSystem(System@+)", asFUNCTION(setSystem),
                                       asCALL_CDECL_OBJFIRST);
    scriptState.clientEngine->RegisterObjectMethod("GuiMiniView", "System@+ getSystem()", asFUNCTION(getSystem),
                                       asCALL_CDECL_OBJFIRST);
}

void registerWindowScriptType(asIScriptEngine* engine)
{
    registerElementFactory(engine, "GuiWindow", "@ f(const recti &in, const string@, int, GuiElement@+)",
                           asFUNCTION(makeWindow));
    registerScriptMethods(engine, "GuiWindow",
                          {
                              {"void setResizable(const bool)", asFUNCTION(setResizable)},
                              {"void setWindowsDragMode(const bool)", asFUNCTION(setWindowsDragMode)},
                              {"void setText(const string@)", asFUNCTION(setElementText)},
                          });
}
