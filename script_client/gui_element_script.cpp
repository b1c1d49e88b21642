// `GuiElement`: its counted handle, the 24 methods common to every element type, and the focus and look-up
// functions. Every handle holds an engine reference, so a removed element lives on, detached, while handles exist.
#include "script_client/internal/gui_element_script.h"

#include <angelscript.h>
#include <irrlicht/IGUIElement.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IrrlichtDevice.h>

#include <algorithm>

#include "app/app_state.h"
#include "app/process_state.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/scripted_gui_element.h"
#include "script_client/internal/gui_script_parts.h"

using namespace AngelScript;
using irr::core::dimension2di;
using irr::core::recti;
using irr::core::vector2di;
using irr::gui::IGUIElement;

namespace {

// The rectangle last asked for, which the relative one follows through alignment and size limits; the engine keeps
// it protected. A member pointer taken through a derived class reads it without copying or casting the element.
struct DesiredRectAccess : IGUIElement {
    static const recti& of(const IGUIElement& element) { return element.*(&DesiredRectAccess::DesiredRect); }
};

irr::gui::IGUIEnvironment* guiEnvironment() { return appState.engineDevice ? appState.engineDevice->getGUIEnvironment() : nullptr; }

// True when the element hangs (through its parents) under the environment's root.
bool underRoot(const IGUIElement* element)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    const IGUIElement* root = gui ? gui->getRootGUIElement() : nullptr;
    for (const IGUIElement* at = element; at; at = at->getParent())
        if (at == root)
            return true;
    return false;
}

// A "string@" argument hands its reference to the native, which releases it.
void setToolTip(IGUIElement* e, const ScriptString* text)
{
    e->setToolTipText(text ? text->wide().c_str() : L"");
    if (text)
        text->release();
}

// 0 (or less) for the maximum means no limit.
void setSizeBounds(IGUIElement* e, const recti& bounds)
{
    e->setMinSize(irr::core::dimension2du(unsigned(std::max(1, bounds.UpperLeftCorner.X)),
                                          unsigned(std::max(1, bounds.UpperLeftCorner.Y))));
    e->updateAbsolutePosition();
    e->setMaxSize(irr::core::dimension2du(unsigned(std::max(0, bounds.LowerRightCorner.X)),
                                          unsigned(std::max(0, bounds.LowerRightCorner.Y))));
    e->updateAbsolutePosition();
}

void bringToFront(IGUIElement* e)
{
    if (IGUIElement* parent = e->getParent())
        parent->bringToFront(e);
}

dimension2di getSize(const IGUIElement* e)
{
    const recti& r = e->getRelativePosition();
    return dimension2di(r.getWidth(), r.getHeight());
}
void setSize(IGUIElement* e, const dimension2di& size)
{
    const vector2di at = DesiredRectAccess::of(*e).UpperLeftCorner;
    e->setRelativePosition(recti(at.X, at.Y, at.X + size.Width, at.Y + size.Height));
}
vector2di getPosition(const IGUIElement* e) { return e->getRelativePosition().UpperLeftCorner; }
void setPosition(IGUIElement* e, const vector2di& at)
{
    const recti& desired = DesiredRectAccess::of(*e);
    e->setRelativePosition(recti(at.X, at.Y, at.X + desired.getWidth(), at.Y + desired.getHeight()));
}
IGUIElement* getParent(IGUIElement* e) { return e->getParent(); }

bool isAncestor(const IGUIElement* e, const IGUIElement* other)
{
    if (!other)
        return false;
    for (const IGUIElement* at = e; at; at = at->getParent())
        if (at == other)
            return true;
    return false;
}

// A parent inside the element itself would make a loop of parents that every walk up the tree runs round forever.
void setParent(IGUIElement* e, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    if (!parent)
        parent = gui ? gui->getRootGUIElement() : nullptr;
    if (!parent)
        return;
    if (isAncestor(parent, e)) {
        setScriptException("GuiElement@ cannot become a child of itself");
        return;
    }
    // The adoption removes the element from its old parent, which would cost a scripted element its handler.
    irr::gui::ScriptedGuiElement* scripted = irr::gui::ScriptedGuiElement::fromElement(e);
    AngelScript::asIScriptObject* handler = scripted ? scripted->takeHandler() : nullptr;
    parent->addChild(e);
    if (scripted)
        scripted->putHandler(handler);
}

// Focus on an element outside the tree would be kept (and drawn, and sent keys) by the environment after the
// element left: refused with a script exception instead.
bool setGuiFocus(IGUIElement* e)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    if (!gui)
        return false;
    if (e && !underRoot(e)) {
        setScriptException("GuiElement@ was removed");
        return false;
    }
    return gui->setFocus(e);
}
void focus(IGUIElement* e) { setGuiFocus(e); }

bool isTrulyVisible(const IGUIElement* e)
{
    for (const IGUIElement* at = e; at; at = at->getParent())
        if (!at->isVisible())
            return false;
    return true;
}

void setAlignment(IGUIElement* e, int left, int right, int top, int bottom)
{
    using irr::gui::EGUI_ALIGNMENT;
    e->setAlignment(EGUI_ALIGNMENT(left), EGUI_ALIGNMENT(right), EGUI_ALIGNMENT(top), EGUI_ALIGNMENT(bottom));
}
recti getAbsolutePosition(const IGUIElement* e) { return e->getAbsolutePosition(); }
int getID(const IGUIElement* e) { return e->getID(); }
void setID(IGUIElement* e, int id) { e->setID(id); }
bool isVisible(const IGUIElement* e) { return e->isVisible(); }
void setVisible(IGUIElement* e, bool visible) { e->setVisible(visible); }
bool isEnabled(const IGUIElement* e) { return e->isEnabled(); }
void setEnabled(IGUIElement* e, bool enabled) { e->setEnabled(enabled); }
bool isNoclipped(const IGUIElement* e) { return e->isNotClipped(); }
void setNoclipped(IGUIElement* e, bool noClip)
{
    e->setNotClipped(noClip);
    e->updateAbsolutePosition();
}
void removeElement(IGUIElement* e) { e->remove(); }
void orphan(IGUIElement* e, bool subElement) { e->setSubElement(subElement); }

IGUIElement* getGuiFocus()
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    return gui ? gui->getFocus() : nullptr;
}
bool isFocused(IGUIElement* e)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    return gui && e && gui->hasFocus(e);
}

// Direct children only.
IGUIElement* getElementByID(int id, IGUIElement* parent)
{
    irr::gui::IGUIEnvironment* gui = guiEnvironment();
    if (!parent)
        parent = gui ? gui->getRootGUIElement() : nullptr;
    if (!parent)
        return nullptr;
    for (IGUIElement* child : parent->getChildren())
        if (child->getID() == id)
            return child;
    return nullptr;
}

} // namespace

void registerGuiElementMethods(asIScriptEngine* engine, const char* type)
{
    registerScriptMethods(
        engine, type,
        {
            {"void setToolTip(const string@) const", asFUNCTION(setToolTip)},
            {"void setSizeBounds(const recti &in)", asFUNCTION(setSizeBounds)},
            {"void bringToFront()", asFUNCTION(bringToFront)},
            {"dim2di getSize() const", asFUNCTION(getSize)},
            {"void setSize(const dim2di &in)", asFUNCTION(setSize)},
            {"pos2di getPosition() const", asFUNCTION(getPosition)},
            {"void setPosition(const pos2di &in)", asFUNCTION(setPosition)},
            {"GuiElement@+ getParent()", asFUNCTION(getParent)},
            {"void setParent(GuiElement@+)", asFUNCTION(setParent)},
            {"void focus()", asFUNCTION(focus)},
            {"bool isAncestor(GuiElement@+)", asFUNCTION(isAncestor)},
            {"bool isTrulyVisible()", asFUNCTION(isTrulyVisible)},
            {"void setAlignment(ElementAlignment, ElementAlignment, ElementAlignment, ElementAlignment)",
             asFUNCTION(setAlignment)},
            {"recti getAbsolutePosition() const", asFUNCTION(getAbsolutePosition)},
            {"int getID() const", asFUNCTION(getID)},
            {"void setID(int)", asFUNCTION(setID)},
            {"bool isVisible() const", asFUNCTION(isVisible)},
            {"void setVisible(bool)", asFUNCTION(setVisible)},
            {"bool isEnabled() const", asFUNCTION(isEnabled)},
            {"void setEnabled(bool)", asFUNCTION(setEnabled)},
            {"bool isNoclipped() const", asFUNCTION(isNoclipped)},
            {"void setNoclipped(bool)", asFUNCTION(setNoclipped)},
            {"void remove()", asFUNCTION(removeElement)},
            {"void orphan(bool)", asFUNCTION(orphan)},
        });
}

void registerGuiElementBase(asIScriptEngine* engine)
{
    engine->RegisterObjectType("GuiElement", 0, asOBJ_REF);
    engine->RegisterObjectBehaviour("GuiElement", asBEHAVE_ADDREF, "void f()", asFUNCTION(guiElementAddRef),
                                    asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectBehaviour("GuiElement", asBEHAVE_RELEASE, "void f()", asFUNCTION(guiElementRelease),
                                    asCALL_CDECL_OBJFIRST);
    registerGuiElementMethods(engine, "GuiElement");
    registerScriptFunctions(engine,
                            {
                                {"bool setGuiFocus(GuiElement@+)", asFUNCTION(setGuiFocus)},
                                {"GuiElement@+ getGuiFocus()", asFUNCTION(getGuiFocus)},
                                {"bool isFocused(GuiElement@+)", asFUNCTION(isFocused)},
                                {"GuiElement@+ getElementByID(int id, GuiElement@+)", asFUNCTION(getElementByID)},
                            });
}
