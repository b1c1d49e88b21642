// The script faces of the skin atlas: the uncounted `Skinnable` handle with "getSkinnable", and the element types
// `GuiDraggable` and `GuiSkinnable`.
#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>

#include <string>

#include "gui/skinned_elements.h"
#include "render/render_state.h"
#include "script/registration.h"
#include "script/script_string.h"
#include "script_client/gui_handles.h"
#include "script_client/internal/gui_script_parts.h"

using namespace AngelScript;
using irr::core::recti;
using irr::gui::IGUIElement;

namespace {

// The table's elements live until the next clear (session teardown), after every script of the session is gone.
const Skin::Skinnable* getSkinnable(const ScriptString& name) { return findSkinnable(name.wide().c_str()); }

// The declaration is joined from the type name and the rest: "GuiDraggable" and "@ f(const recti
// &in, bool, GuiElement@+)" become "GuiDraggable@ f(const recti &in, bool, GuiElement@+)". The
// type itself must be registered before.
void factory(asIScriptEngine* engine, const char* type, const char* rest, const asSFuncPtr& function)
{
    engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, (std::string(type) + rest).c_str(), function,
                                    asCALL_CDECL);
}

// The first bool says whether the frame takes the mouse at all.
IGUIElement* makeDraggable(const recti& rectangle, bool takesMouse, IGUIElement* parent)
{
    // The constructor is not handed the GUI environment, so its presence is tested here; without
    // one the script gets a null handle.
    if (!renderState.device.gui)
        return nullptr;
    // The script's flag is turned round for the constructor: takesMouse true is passed as false.
    // The last argument is the onlySelf switch, which this overload keeps off.
    return adoptScriptElement(new irr::gui::GUIDraggable(rectangle, parent, -1, !takesMouse, false), true);
}

IGUIElement* makeDraggableOnlySelf(const recti& rectangle, bool takesMouse, bool onlySelf, IGUIElement* parent)
{
    if (!renderState.device.gui)
        return nullptr;
    return adoptScriptElement(new irr::gui::GUIDraggable(rectangle, parent, -1, !takesMouse, onlySelf), true);
}

IGUIElement* makeSkinnedDraggable(const Skin::Skinnable* skin, const recti& rectangle, bool takesMouse,
                                  IGUIElement* parent)
{
    if (!renderState.device.gui)
        return nullptr;
    // Same inversion of takesMouse and same fixed false for the last switch as in the unskinned
    // overload.
    return adoptScriptElement(new Skin::SkinnedDraggable(skin, rectangle, parent, -1, !takesMouse, false), true);
}

IGUIElement* makeSkinnedElement(const Skin::Skinnable* skin, const recti& rectangle, IGUIElement* parent)
{
    if (!renderState.device.gui)
        return nullptr;
    return adoptScriptElement(new Skin::SkinnedElement(rectangle, skin, parent, -1), true);
}

// An unchecked cast, valid because the one GuiSkinnable factory makes a SkinnedElement. Do not
// register setColor or setSkin for GuiDraggable, whose objects are of other classes.
Skin::SkinnedElement* skinnedOf(IGUIElement* element) { return static_cast<Skin::SkinnedElement*>(element); }
void setColor(IGUIElement* e, irr::video::SColor colour) { skinnedOf(e)->setColor(colour); }
void setSkin(IGUIElement* e, const Skin::Skinnable* skin) { skinnedOf(e)->setSkin(skin); }

} // namespace

void registerSkinnableType(asIScriptEngine* engine)
{
    // Size 0 and no factory: scripts hold handles but cannot create one. asOBJ_NOCOUNT means there
    // are no add-reference or release behaviours, so functions that take a skin have no reference
    // to give back. Register this type before any declaration that names Skinnable, such as the
    // skinned factories below.
    engine->RegisterObjectType("Skinnable", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterGlobalFunction("const Skinnable@ getSkinnable(const string &)", asFUNCTION(getSkinnable),
                                   asCALL_CDECL);
}

void registerDraggableScriptType(asIScriptEngine* engine)
{
    factory(engine, "GuiDraggable", "@ f(const recti &in, bool, GuiElement@+)", asFUNCTION(makeDraggable));
    // Differs from the first overload by one more bool, so the number of arguments decides which
    // factory a script call reaches.
    factory(engine, "GuiDraggable", "@ f(const recti &in, bool, bool, GuiElement@+)",
            asFUNCTION(makeDraggableOnlySelf));
    factory(engine, "GuiDraggable", "@ f(const Skinnable@ skin, const recti &in, bool, GuiElement@+)",
            asFUNCTION(makeSkinnedDraggable));
}

void registerSkinnedElementScriptType(asIScriptEngine* engine)
{
    factory(engine, "GuiSkinnable", "@ f(const Skinnable@ skin, const recti &in, GuiElement@+)",
            asFUNCTION(makeSkinnedElement));
    registerScriptMethods(engine, "GuiSkinnable",
                          {
                              {"void setColor(Color)", asFUNCTION(setColor)},
                              {"void setSkin(const Skinnable@ skin)", asFUNCTION(setSkin)},
                          });
}
