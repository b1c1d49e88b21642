// The natives a map's setupHomeworld needs to give an empire its homeworld: taking the planet, populating it,
// building on it and finding the empire's designs. Each is registered only when no registrar before this one has
// registered the same declaration, so the full interfaces take them over as they come.
#include "script_universe/internal/homeworld_natives.h"

#include <angelscript.h>

#include "app/session_state.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/habitation.h"
#include "universe/object_registry.h"

using namespace AngelScript;

namespace {

// Scripts of a running game reach objects other threads tick: they hold the object's lock meanwhile.
class ScriptObjectLock {
public:
    explicit ScriptObjectLock(generic_object* object)
        : held(galaxyLive.load(std::memory_order_acquire) ? object : nullptr)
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

generic_object* planetToObject(objHabitation* planet)
{
    planet->addRef();
    return planet;
}

void modPopulation(float amount, objHabitation* planet)
{
    ScriptObjectLock hold(planet);
    if (empireLink->isValid(planet->getOwner()))
        planet->modPopulation(planet->getOwnerLink(), amount);
}

void modMaxPopulation(float amount, objHabitation* planet)
{
    ScriptObjectLock hold(planet);
    if (!empireLink->isValid(planet->getOwner()))
        return;
    planet->setMaxPopulation(float(double(planet->getMaxPopulation()) + double(amount)));
    if (planet->getPopulation() > planet->getMaxPopulation())
        planet->modPopulation(planet->getOwnerLink(), planet->getMaxPopulation() - planet->getPopulation());
}

// The governor builds from the owner's build lists; the flag is read and written under the planet's lock.
bool usesGovernor(objHabitation* planet)
{
    ScriptObjectLock hold(planet);
    return planet->usesGovernor();
}

void setUseGovernor(bool on, objHabitation* planet)
{
    ScriptObjectLock hold(planet);
    planet->setUseGovernor(on);
}

void addStructure(const SubSystemDef* definition, objHabitation* planet)
{
    if (!definition) {
        setScriptException("Null subSystemDef@ when adding structure");
        return;
    }
    guardNative([&] {
        ScriptObjectLock hold(planet);
        planet->addStructure(definition);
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
    asIScriptEngine* engine = serverEngine;
    if (!engine)
        return;
    if (!engine->GetTypeInfoByName("subSystemDef"))
        engine->RegisterObjectType("subSystemDef", 0, asOBJ_REF | asOBJ_NOCOUNT);
    method(engine, "Object", "void setOwner(Empire@)", asFUNCTION(setOwner));
    method(engine, "Planet", "Object@ toObject()", asFUNCTION(planetToObject));
    method(engine, "Planet", "void modPopulation(float)", asFUNCTION(modPopulation));
    method(engine, "Planet", "void modMaxPopulation(float)", asFUNCTION(modMaxPopulation));
    method(engine, "Planet", "void addStructure(const subSystemDef@)", asFUNCTION(addStructure));
    method(engine, "Planet", "bool usesGovernor() const", asFUNCTION(usesGovernor));
    method(engine, "Planet", "void setUseGovernor(bool)", asFUNCTION(setUseGovernor));
    function(engine, "const subSystemDef@ getSubSystemDefByName(const string &)", asFUNCTION(subSystemDefByName));
    method(engine, "Empire", "bool isValid() const", asFUNCTION(empireIsValid));
    method(engine, "Empire", "const HullLayout@ getShipLayout(const string &) const", asFUNCTION(shipLayout));
}
