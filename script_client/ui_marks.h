// The test hook that logs named interface elements' screen rectangles (QUORVANE_TEST_UI_RECTS).
#pragma once
#include <string>

namespace AngelScript {
class asIScriptEngine;
}
namespace irr::gui {
class IGUIElement;
}

// "UI rect "name": x y width height", with " hidden" when the element or a parent is not shown: the line a mark
// writes, and what a test reads back.
std::string uiRectLine(const std::string& name, irr::gui::IGUIElement* element);

// "void markUiRect(const string &in, GuiElement@+)": logs the line when the hook's variable is set, else nothing.
void registerUiMarks(AngelScript::asIScriptEngine* engine);
