// The interface's named elements: windows and buttons mark themselves by name ("markUiRect") when they open, close
// or move, and a script may ask whether the element last marked under a name was shown then ("isUiMarkShown": the
// tutorial follows the player's windows so). With QUORVANE_TEST_UI_RECTS set to a non-empty value a mark also writes
// the element's screen rectangle to the log, so that a test can click a window or button by its name.
#include "script_client/internal/ui_marks.h"

#include <angelscript.h>
#include <irrlicht/IGUIElement.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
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

bool shownWithParents(const irr::gui::IGUIElement* element)
{
    for (; element; element = element->getParent())
        if (!element->isVisible())
            return false;
    return true;
}

// Whether each name's element was shown at its last mark. Marks come from the GUI worker and from the game events
// the GUI modules hear on other threads, hence the lock; a name is added once, later marks only change its flag.
// Never destroyed: a module's deinit may still mark during static destruction.
std::mutex markLock;
std::map<std::u16string, bool, std::less<>>& markedShown()
{
    static auto* marks = new std::map<std::u16string, bool, std::less<>>;
    return *marks;
}

void noteMark(const ScriptString& name, bool shown)
{
    std::lock_guard hold(markLock);
    auto& marks = markedShown();
    const auto at = marks.find(name.units());
    if (at != marks.end())
        at->second = shown;
    else
        marks.emplace(name.units(), shown);
}

void markUiRect(const ScriptString& name, irr::gui::IGUIElement* element)
{
    if (!element)
        return;
    noteMark(name, shownWithParents(element));
    if (marksLogged())
        logPrint("%s\n", uiRectLine(printableName(name), element).c_str());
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

bool isUiMarkShown(const ScriptString& name)
{
    std::lock_guard hold(markLock);
    const auto& marks = markedShown();
    const auto at = marks.find(name.units());
    return at != marks.end() && at->second;
}

void forgetUiMarks()
{
    std::lock_guard hold(markLock);
    markedShown().clear();
}

void registerUiMarks(asIScriptEngine* engine)
{
    engine->RegisterGlobalFunction("void markUiRect(const string &in, GuiElement@+)", asFUNCTION(markUiRect),
                                   asCALL_CDECL);
    engine->RegisterGlobalFunction("bool isUiMarkShown(const string &in)", asFUNCTION(isUiMarkShown), asCALL_CDECL);
}
