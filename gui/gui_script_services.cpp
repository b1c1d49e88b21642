// The GUI toolkit's side of the script utility functions: measuring text and the rich-text link hooks.
#include "gui/internal/gui_script_services.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IrrlichtDevice.h>

#include "app/app_state.h"
#include "app/process_state.h"
#include "gui/rich_text_links.h"
#include "script/script_links.h"

namespace {

class GuiScriptLink : public ScriptGuiLink {
public:
    bool canMeasure() const override { return true; }

    // Client scripts measure on the GUI worker, which never runs while the main thread changes or draws the GUI.
    // Without a device or a font (the script test) every unit is 0 pixels wide and texts fit whole.
    unsigned measureCodeUnit(wchar_t unit) const override
    {
        irr::gui::IGUIEnvironment* gui = appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr;
        irr::gui::IGUISkin* skin = gui ? gui->getSkin() : nullptr;
        irr::gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
        if (!font)
            return 0;
        const wchar_t text[2] = {unit, 0};
        return font->getDimension(text).Width;
    }

    void hookLink(const std::wstring& link, const std::wstring& function) override { hookLinkFunction(link, function); }
    void clientEngineReleased() override { clearLinkHooks(); }
};

} // namespace

void installGuiScriptServices()
{
    static GuiScriptLink link;
    scriptGuiLink.install(&link);
}
