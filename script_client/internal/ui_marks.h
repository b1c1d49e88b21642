// The interface's named elements: whether each was shown at its last mark, and the test hook that logs their screen
// rectangles (QUORVANE_TEST_UI_RECTS).
#pragma once
#include <string>

namespace AngelScript {
class asIScriptEngine;
}
namespace irr::gui {
class IGUIElement;
}
class ScriptString;

// "UI rect "name": x y width height", with " hidden" when the element or a parent is not shown: the line a mark
// writes, and what a test reads back.
std::string uiRectLine(const std::string& name, irr::gui::IGUIElement* element);

// "bool isUiMarkShown(const string &in)": true when the element last marked under the name was shown (it and its
// parents visible) at that mark; false for a name never marked. Any thread.
bool isUiMarkShown(const ScriptString& name);
// Forgets every mark: the next game's windows start unmarked. The session's teardown, while no script runs.
void forgetUiMarks();

// "void markUiRect(const string &in, GuiElement@+)": notes whether the element is shown under its name, and logs the
// line when the hook's variable is set; "bool isUiMarkShown(const string &in)".
void registerUiMarks(AngelScript::asIScriptEngine* engine);
