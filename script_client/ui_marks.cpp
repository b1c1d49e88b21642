// The interface's screen places for whoever drives the program from outside: with QUORVANE_TEST_UI_RECTS set to a
// non-empty value, "markUiRect" writes the named element's screen rectangle to the log, so that a test can click
// a window or button by its name. Without the variable the call does nothing.
#include "script_client/ui_marks.h"

#include <angelscript.h>
#include <irrlicht/IGUIElement.h>

#include <cstdlib>
#include <string>

#include "foundation/log.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

bool marksLogged()
{
    static const bool logged = [] {
        const char* value = std::getenv("QUORVANE_TEST_UI_RECTS");
        return value && *value;
    }();
    return logged;
}

// Only printable characters of the name reach the log, so that one mark is always one line.
std::string printableName(const ScriptString& name)
{
    std::string text = name.narrow();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '"')
            c = '_';
    return text;
}

void markUiRect(const ScriptString& name, irr::gui::IGUIElement* element)
{
    if (!marksLogged() || !element)
        return;
    logPrint("%s\n", uiRectLine(printableName(name), element).c_str());
}

bool shownWithParents(const irr::gui::IGUIElement* element)
{
    for (; element; element = element->getParent())
        if (!element->isVisible())
            return false;
    return true;
}

} // namespace

std::string uiRectLine(const std::string& name, irr::gui::IGUIElement* element)
{
    element->updateAbsolutePosition();
    const irr::core::recti place = element->getAbsolutePosition();
    return "UI rect \"" + name + "\": " + std::to_string(place.UpperLeftCorner.X) + " " +
           std::to_string(place.UpperLeftCorner.Y) + " " + std::to_string(place.getWidth()) + " " +
           std::to_string(place.getHeight()) + (shownWithParents(element) ? "" : " hidden");
}

void registerUiMarks(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("void markUiRect(const string &in, GuiElement@+)", asFUNCTION(markUiRect),
                                   asCALL_CDECL);
}
