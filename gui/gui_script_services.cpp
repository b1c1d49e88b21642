// The GUI toolkit's entries of the script utility services. Rich-text links have no table yet, so "hookLink"
// registers nothing.
#include "gui/gui_script_services.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IrrlichtDevice.h>

#include "app/process_state.h"
#include "script/utility_services.h"

namespace {

// Client scripts measure on the GUI worker, which never runs while the main thread changes or draws the GUI.
// Without a device or a font (the script test) every unit is 0 pixels wide and texts fit whole.
unsigned measureCodeUnit(wchar_t unit)
{
    irr::gui::IGUIEnvironment* gui = engineDevice ? engineDevice->getGUIEnvironment() : nullptr;
    irr::gui::IGUISkin* skin = gui ? gui->getSkin() : nullptr;
    irr::gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
    if (!font)
        return 0;
    const wchar_t text[2] = {unit, 0};
    return font->getDimension(text).Width;
}

}

void installGuiScriptServices()
{
    utilityServices.measureCodeUnit = measureCodeUnit;
}
