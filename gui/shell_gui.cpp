// The shell's GUI service over fonts, the skin and the callback table.
#include "gui/internal/shell_gui.h"

#include <irrlicht/IGUIElement.h>

#include "app/IShellGui.h"
#include "gui/gui_callbacks.h"
#include "gui/skin.h"
#include "gui/ttf_font.h"

namespace {

class ShellGui : public IShellGui {
public:
    irr::gui::IGUIFont* createTTFont(irr::gui::IGUIEnvironment* environment, const std::string& file, int size) override
    {
        return ::createTTFont(environment, file, size);
    }
    void loadGuiSkin(irr::gui::IGUISkin* skin) override { ::loadGuiSkin(skin); }
    bool runElementCallback(const irr::SEvent& event) override
    {
        const GuiCallbackEntry* entry = findGuiCallback(event.GUIEvent.Caller->getID());
        return entry && runGuiCallback(*entry, event);
    }
};

ShellGui service;

}

void registerGuiWithShell()
{
    shellGui.install(&service);
}
