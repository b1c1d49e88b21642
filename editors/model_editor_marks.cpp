// Test hook: with QUORVANE_TEST_UI_RECTS set to a non-empty value the model editor logs the screen rectangles of
// its menus, tool-bar buttons and model list once they are laid out ("UI rect "name": x y w h", " hidden" when not
// shown), so that end-to-end tests click them by name.
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>

#include "editors/internal/model_editor_parts.h"
#include "editors/internal/ui_rect_marks.h"
#include "render/render_state.h"

void logModelEditorMarks()
{
    if (!uiRectMarksLogged())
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
        logUiRect(m.name, root->getElementFromId(m.id, true));
}
