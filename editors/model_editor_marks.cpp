// Test hook: with QUORVANE_TEST_UI_RECTS set to a non-empty value the model editor logs the screen rectangles of
// its menus, tool-bar buttons and model list once they are laid out ("UI rect "name": x y w h", " hidden" when not
// shown), so that end-to-end tests click them by name.
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>

#include <cstdlib>
#include <string>

#include "editors/internal/model_editor_parts.h"
#include "foundation/log.h"
#include "render/render_state.h"

namespace {

bool marksLogged()
{
    const char* value = std::getenv("QUORVANE_TEST_UI_RECTS");
    return value && *value;
}

void logRect(const char* name, const irr::gui::IGUIElement* element)
{
    if (!element)
        return;
    const irr::core::recti r = element->getAbsolutePosition();
    logPrint("UI rect \"%s\": %d %d %d %d%s\n", name, r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.getWidth(),
             r.getHeight(), element->isVisible() ? "" : " hidden");
}

}

void logModelEditorMarks()
{
    if (!marksLogged())
        return;
    static const struct {
        const char* name;
        int id;
    } marked[] = {
        {"Editor File menu", -46000},      {"Editor Background menu", -46001}, {"Show Forward Direction", -45002},
        {"Animate Ship", -45010},          {"Show/Hide Cursor Light", -45011}, {"Show/Hide White Light", -45004},
        {"Show/Hide Orange Light", -45005}, {"Show/Hide Firing Points", -45006},
        {"Show/Hide Impact Points", -45008}, {"Load Model list", -13371337},
    };
    irr::gui::IGUIElement* root = renderState.device.gui->getRootGUIElement();
    for (const auto& m : marked)
        logRect(m.name, root->getElementFromId(m.id, true));
}
