// The editors' test hook lines: the screen rectangles of named elements, for end-to-end tests that click by name.
#include "editors/internal/ui_rect_marks.h"

#include <irrlicht/IGUIElement.h>

#include <cstdlib>

#include "foundation/log.h"

bool uiRectMarksLogged()
{
    const char* value = std::getenv("QUORVANE_TEST_UI_RECTS");
    return value && *value;
}

void logUiRect(const char* name, const irr::gui::IGUIElement* element)
{
    if (!element)
        return;
    const irr::core::recti r = element->getAbsolutePosition();
    logPrint("UI rect \"%s\": %d %d %d %d%s\n", name, r.UpperLeftCorner.X, r.UpperLeftCorner.Y, r.getWidth(),
             r.getHeight(), element->isVisible() ? "" : " hidden");
}
