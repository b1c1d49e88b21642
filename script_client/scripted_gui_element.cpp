// The scripted element's calls into its handler, its drawing, events and hit test, and the set of live ones.
#include "script_client/internal/scripted_gui_element.h"

#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>

#include <set>
#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "app/gui_event_type.h"
#include "gui/gui_element_types.h"
#include "script/script_contexts.h"
#include "script/script_runs.h"

using namespace AngelScript;

namespace {

// The handler's methods by declaration; the last, the hover test, is optional.
const char* const handlerDeclarations[] = {
    "void draw(GuiElement@)",
    "EventReturn onKeyEvent(GuiElement@,const KeyEvent&)",
    "EventReturn onMouseEvent(GuiElement@,const MouseEvent&)",
    "EventReturn onGUIEvent(GuiElement@,const GUIEvent&)",
    "EventReturn hoverCheck(const GuiElement@,const pos2di&)",
};

// Answers of the handler's event and hover methods. Any other number, and the 0 of a call that did
// not finish, means no decision: events go on to the parent and hits to the rectangle test.
constexpr int absorb = 1, ignore = 2;

// Not owning: the constructor adds an element and the destructor erases it.
std::set<irr::gui::ScriptedGuiElement*> liveScriptedElements;

} // namespace

namespace irr::gui {

// Takes over the caller's reference to the handler without adding one. A null parent puts the
// element under the root.
ScriptedGuiElement::ScriptedGuiElement(const core::recti& rectangle, IGUIEnvironment* environment,
                                       IGUIElement* parent, s32 id, asIScriptObject* scriptHandler)
    : IGUIElement(toEngineType(OwnGuiElementType::scripted), environment,
                  parent ? parent : environment->getRootGUIElement(), id, rectangle),
      handler(scriptHandler)
{
    // A method the script class lacks stays null here, and call() then answers 0. The true asks
    // for the virtual method, so an override in a derived script class runs.
    if (handler)
        if (asITypeInfo* type = handler->GetObjectType())
            for (int m = 0; m < methodCount; ++m)
                methods[m] = type->GetMethodByDecl(handlerDeclarations[m], true);
    liveScriptedElements.insert(this);
}

ScriptedGuiElement::~ScriptedGuiElement()
{
    // Does nothing when remove() has already given up the handler.
    releaseHandler();
    liveScriptedElements.erase(this);
}

ScriptedGuiElement* ScriptedGuiElement::fromElement(IGUIElement* element)
{
    return element && element->getType() == toEngineType(OwnGuiElementType::scripted)
               ? static_cast<ScriptedGuiElement*>(element)
               : nullptr;
}

asIScriptObject* ScriptedGuiElement::takeHandler()
{
    asIScriptObject* held = handler;
    handler = nullptr;
    return held;
}

void ScriptedGuiElement::releaseHandler()
{
    // The field is cleared before Release, so script code run by the release finds the element
    // already without a handler.
    if (asIScriptObject* held = takeHandler())
        held->Release();
}

// Runs one handler method on a borrowed client context. The result is 0 for a missing handler,
// method or context, for a run that does not finish, and for draw, which returns nothing.
int ScriptedGuiElement::call(Method method, void* argument) const
{
    asIScriptFunction* function = methods[method];
    if (!handler || !function)
        return 0;
    asIScriptContext* context = takeClientContext();
    if (!context)
        return 0;
    int result = 0;
    if (context->Prepare(function) >= 0) {
        context->SetObject(handler);
        context->SetArgObject(0, static_cast<IGUIElement*>(const_cast<ScriptedGuiElement*>(this))); // counted
        // Draw passes null because its declaration has no second parameter.
        if (argument)
            context->SetArgAddress(1, argument);
        const int run = runScript(context);
        if (run == asEXECUTION_FINISHED && method != drawMethod)
            result = int(context->GetReturnDWord());
        // Stopped by the run limits (an endless loop or allocation, logged with its line): every frame or event
        // would cost as much again.
        if (run == asEXECUTION_ABORTED)
            methods[method] = nullptr;
        context->Unprepare();
    }
    // Reached after a failed Prepare too, so a borrowed context goes back on every path.
    releaseClientContext(context);
    return result;
}

// Without a handler the event is refused outright and the parent is not asked.
bool ScriptedGuiElement::OnEvent(const SEvent& event)
{
    if (!handler)
        return false;
    int answer = 0;
    switch (event.EventType) {
    case EET_GUI_EVENT:
    case EET_USER_EVENT: { // the program's own GUI events (ProgramGuiEvent)
        // An event that cannot be turned into the script's form leaves the answer at 0 and so
        // reaches the parent.
        GUIEvent part;
        if (makeGuiEvent(event, part))
            answer = call(guiMethod, &part);
        break;
    }
    case EET_MOUSE_INPUT_EVENT: {
        MouseEvent part;
        if (makeMouseEvent(event, part))
            answer = call(mouseMethod, &part);
        break;
    }
    case EET_KEY_INPUT_EVENT: {
        KeyEvent part = makeKeyEvent(event, appState.altDown.load(std::memory_order_relaxed));
        answer = call(keyMethod, &part);
        break;
    }
    default: break;
    }
    if (answer == absorb)
        return true;
    if (answer == ignore)
        return false;
    return Parent ? Parent->OnEvent(event) : false;
}

bool ScriptedGuiElement::isPointInside(const core::position2di& point) const
{
    // A handler without hoverCheck, or one whose check was dropped after an abort, is hit by its
    // clipped rectangle.
    if (handler && methods[hoverMethod]) {
        core::position2di at = point;
        const int answer = call(hoverMethod, &at);
        if (answer == absorb)
            return true;
        if (answer == ignore)
            return false;
    }
    return AbsoluteClippingRect.isPointInside(point);
}

void ScriptedGuiElement::remove()
{
    grab(); // the parent may hold the last engine reference
    if (Parent)
        Parent->removeChild(this);
    // Other holders may keep the element alive after this; it then draws nothing and refuses
    // events. A handler that holds its own element is also let go here, which breaks the ring.
    releaseHandler();
    drop();
}

void ScriptedGuiElement::draw()
{
    if (!handler || !IsVisible)
        return;
    const core::recti& clip = AbsoluteClippingRect;
    const core::recti& r = AbsoluteRect;
    // Strict comparisons: a clip ending at X 100 and an element starting at X 100 only touch, so
    // nothing is drawn, children included.
    const bool overlaps = clip.UpperLeftCorner.Y < r.LowerRightCorner.Y && r.UpperLeftCorner.Y < clip.LowerRightCorner.Y
                          && clip.UpperLeftCorner.X < r.LowerRightCorner.X
                          && r.UpperLeftCorner.X < clip.LowerRightCorner.X;
    if (!NoClip && !overlaps)
        return;
    call(drawMethod, nullptr);
    for (IGUIElement* child : Children)
        child->draw();
}

} // namespace irr::gui

void removeLiveScriptedElements()
{
    // Removing may destroy elements (and erase them from the set): work on a copy, each kept alive meanwhile.
    const std::vector<irr::gui::ScriptedGuiElement*> live(liveScriptedElements.begin(), liveScriptedElements.end());
    // All are grabbed before the first removal, since removing a parent can release children later
    // in the list.
    for (irr::gui::ScriptedGuiElement* element : live)
        element->grab();
    for (irr::gui::ScriptedGuiElement* element : live)
        element->remove();
    for (irr::gui::ScriptedGuiElement* element : live)
        element->drop();
    // Elements still held elsewhere leave the count too; their destructor's later erase then finds
    // nothing.
    liveScriptedElements.clear();
}

std::size_t liveScriptedElementCount() { return liveScriptedElements.size(); }
