// Test hook shared by the editors: with QUORVANE_TEST_UI_RECTS set to a non-empty value, screens log the screen
// rectangles of what end-to-end tests click ("UI rect "name": x y w h", " hidden" when not shown).
#pragma once

namespace irr::gui {
class IGUIElement;
}

// Whether the hook is on (read from the environment on each call: tests set it per run).
bool uiRectMarksLogged();
// One line for the element; nothing for null. Call only when uiRectMarksLogged().
void logUiRect(const char* name, const irr::gui::IGUIElement* element);
