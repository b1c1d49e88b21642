// Test hook: with QUORVANE_TEST_UI_RECTS set, the particle editor's dialogs log the screen rectangles of their tiles
// (by system name) and of the controls an end-to-end test uses, once each dialog is built.
#include <irrlicht/IGUIElement.h>

#include <string>

#include "editors/internal/particle_dialogs.h"
#include "editors/internal/ui_rect_marks.h"
#include "foundation/text_convert.h"

using namespace irr;

namespace {

void logMarksBelow(const gui::IGUIElement* element)
{
    static const struct {
        const char* name;
        int id;
    } marked[] = {
        {"Sub-system duration", durationBoxId},        {"Sub-system delay", delayBoxId},
        {"Material picker list", materialPickerListId}, {"Sprite file name", saveDialogNameId},
        {"Sprite file Save", saveDialogSaveId},         {"Sprite file Cancel", saveDialogCancelId},
    };
    for (const gui::IGUIElement* child : element->getChildren()) {
        if (const auto* tile = dynamic_cast<const CGUIParticleSystemPreview*>(child))
            logUiRect(("Particle tile " + toNarrow(tile->systemName())).c_str(), tile);
        for (const auto& m : marked)
            if (child->getID() == m.id)
                logUiRect(m.name, child);
        logMarksBelow(child);
    }
}

}

void logParticleDialogMarks(const gui::IGUIElement* window)
{
    if (!uiRectMarksLogged() || !window)
        return;
    if (window->getID() == systemListWindowId)
        logUiRect("Particle system list", window);
    logMarksBelow(window);
}
