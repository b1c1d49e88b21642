// The natives a map's setupHomeworld needs to give an empire its homeworld besides the planet's own (population
// and structures come with `Planet`): taking the planet and finding the empire's designs. Each is registered only when no registrar before this one has
// registered the same declaration, so the full interfaces take them over as they come.
#include "script_universe/internal/homeworld_natives.h"

#include <angelscript.h>

#include "app/app_state.h"
#include "app/session_state.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "universe/design_link.h"
#include "universe/generic_object.h"
#include "universe/object_registry.h"

using namespace AngelScript;

namespace {

// Scripts of a running game reach objects other threads tick: they hold the object's lock meanwhile.
class ScriptObjectLock {
public:
    explicit ScriptObjectLock(generic_object* object)
        : held(appState.galaxyLive.load(std::memory_order_acquire) ? object : nullptr)
    {
        if (held)
            held->lock();
    }
    ~ScriptObjectLock()
    {
        if (held)
            held->unlock();
    }
    ScriptObjectLock(const ScriptObjectLock&) = delete;
    ScriptObjectLock& operator=(const ScriptObjectLock&) = delete;

private:
    generic_object* held;
};

// The script hands over its handle to the new owner's empire (not counted).
void setOwner(empire* newOwner, generic_object* object)
{
    guardNative([&] {
        ScriptObjectLock hold(object);
        object->setOwner(newOwner);
    });
}

const SubSystemDef* subSystemDefByName(const ScriptString& name) { return findSubSystemDef(name.wide()); }

bool empireIsValid(const empire* e) { return e->isValid(); }

const hull_list* shipLayout(const ScriptString& name, const empire* e)
{
    return designLink->findDesignByName(e, name.wide());
}

void method(asIScriptEngine* engine, const char* type, const char* decl, const asSFuncPtr& native)
{
    asITypeInfo* info = engine->GetTypeInfoByName(type);
    if (info && !info->GetMethodByDecl(decl))
        engine->RegisterObjectMethod(type, decl, native, asCALL_CDECL_OBJLAST);
}

void function(asIScriptEngine* engine, const char* decl, const asSFuncPtr& native)
{
    if (!engine->GetGlobalFunctionByDecl(decl))
        engine->RegisterGlobalFunction(decl, native, asCALL_CDECL);
}

} // namespace

void registerHomeworldNatives()
{
    asIScriptEngine* engine = scriptState.serverEngine;
    if (!engine)
        return;
    if (!engine->GetTypeInfoByName("subSystemDef"))
        engine->RegisterObjectType("subSystemDef", 0, asOBJ_REF | asOBJ_NOCOUNT);
    method(engine, "Object", "void setOwner(Empire@)", asFUNCTION(setOwner));
    function(engine, "const subSystemDef@ getSubSystemDefByName(const string &)", asFUNCTION(subSystemDefByName));
    method(engine, "Empire", "bool isValid() const", asFUNCTION(empireIsValid));
    method(engine, "Empire", "const HullLayout@ getShipLayout(const string &) const", asFUNCTION(shipLayout));
}
