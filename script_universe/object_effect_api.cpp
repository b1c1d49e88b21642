// Object methods for effect scripts: the states they read, the damage they deal and the owners they change.
#include "script_universe/object_effect_api.h"

#include <angelscript.h>

#include <cstddef>

#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/effect_event.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"
#include "universe/object_state.h"

using namespace AngelScript;

namespace {

// The state stays where it is only while no state is added to the object: scripts use it at once.
State* getState(generic_object* object, const ScriptString& name)
{
    return guardNative<State*>(nullptr, [&] { return &object->getOrCreateState(name.wide()); });
}

empire* getOwner(const generic_object* object) { return object->getOwner(); }

// The source handle is the native's to release.
void damage(generic_object* object, generic_object* source, float amount)
{
    if (!source) {
        setScriptException("Null Object@ when damaging an object");
        return;
    }
    guardNative([&] {
        ObjectLockGuard hold(*object);
        EffectEvent event(source, amount, object);
        object->damage(event);
    });
    releaseObject(source);
}

void setOwner(generic_object* object, empire* owner)
{
    guardNative([&] {
        ObjectLockGuard hold(*object);
        object->setOwner(owner);
    });
}

void registerState(asIScriptEngine* engine)
{
    engine->RegisterObjectType("State", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerScriptProperties(engine, "State",
                             {
                                 {"float val", int(offsetof(State, val))},
                                 {"float max", int(offsetof(State, max))},
                                 {"float required", int(offsetof(State, required))},
                                 {"float inCargo", int(offsetof(State, inCargo))},
                             });
}

// The type alone; its members come with the design library's registrar.
void declareSysRef(asIScriptEngine* engine)
{
    engine->RegisterObjectType("SysRef", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerScriptEnum(engine, "SysState", {{"SS_Active", 0}, {"SS_Disabled", 2}, {"SS_Destroyed", 3}});
}

} // namespace

void registerObjectEffectAPI(asIScriptEngine* engine, bool server)
{
    declareSysRef(engine);
    registerState(engine);
    registerScriptMethods(engine, "Object",
                          {{"State@ getState(const string &in)", asFUNCTION(getState), asCALL_CDECL_OBJFIRST}});
    const bool empires = engine->GetTypeInfoByName("Empire") != nullptr;
    if (empires)
        registerScriptMethods(engine, "Object",
                              {{"Empire@ getOwner() const", asFUNCTION(getOwner), asCALL_CDECL_OBJFIRST}});
    if (!server)
        return;
    registerScriptMethods(engine, "Object",
                          {{"void damage(Object@, float)", asFUNCTION(damage), asCALL_CDECL_OBJFIRST}});
    if (empires)
        registerScriptMethods(engine, "Object",
                              {{"void setOwner(Empire@)", asFUNCTION(setOwner), asCALL_CDECL_OBJFIRST}});
}
