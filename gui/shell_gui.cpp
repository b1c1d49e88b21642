// The shell's GUI service over fonts, the skin and the callback table.
#include "gui/internal/shell_gui.h"

#include <irrlicht/IGUIElement.h>

#include "app/IShellGui.h"
#include "app/gui_event_type.h"
#include "gui/gui_callbacks.h"
#include "gui/hover_refresh.h"
#include "gui/skin.h"
#include "gui/ttf_font.h"

namespace {

// Lets the shell reach the GUI through an interface, with one static object that forwards to free
// functions. Registration installs that object, and has to happen before the shell can use it.
// Element events are matched to their callbacks by the caller's id.
class ShellGui : public IShellGui {
public:
    irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment* environment, const std::string& file, int size) override
    {
        // The leading :: selects the free function; without it the method would call itself
        // without end.
        return ::createTTFont(environment, file, size);
    }
    void installGuiSkin(irr::gui::IGUIEnvironment* environment) override { ::installGuiSkin(environment); }
    void loadGuiSkin(irr::gui::IGUIEnvironment* environment) override { ::loadGuiSkin(environment); }
    bool runElementCallback(const GUIEvent& event) override
    {
        const GuiCallbackEntry* entry = event.Caller ? findGuiCallback(event.Caller->getID()) : nullptr;
        // False without a caller or a registered callback.
        return entry && runGuiCallback(*entry, event);
    }
    void refreshStaleHover(irr::gui::IGUIEnvironment* environment, irr::gui::ICursorControl* cursor) override
    {
        ::refreshStaleHover(environment, cursor);
    }
};

ShellGui service;

}

void registerGuiWithShell()
{
    shellGui.install(&service);
}
