// Scripted GUI elements: an element with no look or behaviour of its own, drawn and answered by a script object
// that implements `ScriptedGuiHandler`. Main thread (drawing, events and hit tests).
#pragma once
#include <irrlicht/IGUIElement.h>

#include <cstddef>

namespace AngelScript {
class asIScriptObject;
class asIScriptFunction;
}

namespace irr::gui {

class ScriptedGuiElement : public IGUIElement {
public:
    // Takes over the caller's reference to the handler. A null parent is the environment's root element.
    ScriptedGuiElement(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       AngelScript::asIScriptObject* handler);
    ~ScriptedGuiElement() override;

    bool OnEvent(const SEvent& event) override;
    bool isPointInside(const core::position2di& point) const override;
    void remove() override;
    void draw() override;

    AngelScript::asIScriptObject* getHandler() const { return handler; }
    // Out of the element while a new parent adopts it (the adoption removes it from the old one), and back.
    AngelScript::asIScriptObject* takeHandler();
    void putHandler(AngelScript::asIScriptObject* held) { handler = held; }

    // The element when it is a scripted one, else null.
    static ScriptedGuiElement* fromElement(IGUIElement* element);

private:
    enum Method { drawMethod, keyMethod, mouseMethod, guiMethod, hoverMethod, methodCount };
    // Runs one handler method with this element (and the event part or point); 0 (`ER_Pass`) when it is missing,
    // cannot be prepared, throws or does not finish. A method its run limits stopped is not called again.
    int call(Method method, void* argument) const;
    void releaseHandler();

    AngelScript::asIScriptObject* handler; // one reference, or null after remove
    // Mutable: a const call (the hover test) switches off a method that had to be stopped.
    mutable AngelScript::asIScriptFunction* methods[methodCount] = {};
};

} // namespace irr::gui

// Every scripted element that exists gives up its handler and leaves its parent (the session's end, before the
// engines go). Main thread.
void removeLiveScriptedElements();
std::size_t liveScriptedElementCount();
