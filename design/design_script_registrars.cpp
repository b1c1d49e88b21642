// The ship design library's script registrars: effect events, subsystems, their records and effectors.
#include "design/internal/design_script_registrars.h"

#include <angelscript.h>

#include <cstddef>

#include "design/effector.h"
#include "design/effects/effector_def.h"
#include "design/internal/event_script.h"
#include "design/internal/script_subsys_fact.h"
#include "design/internal/subsystem_script.h"
#include "design/subsystem_def.h"
#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "universe/effect_event.h"
#include "universe/sys_ref.h"

using namespace AngelScript;

namespace {

// The names of the types, so that the alter hooks of the data files can be declared; their members come with the
// subsystem script interface.
void declareSubSystemTypes(asIScriptEngine* engine)
{
    // The lookup lets this run again on an engine that already has the types. asOBJ_NOCOUNT means
    // that script handles do not keep these objects alive; their lifetime stays with the native
    // code.
    for (const char* type : {"subSystemDef", "subSystem"})
        if (!engine->GetTypeInfoByName(type))
            engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOCOUNT);
    // The alter hooks run on the server engine alone.
    if (engine != scriptState.serverEngine || engine->GetTypeInfoByName("SubSystemEvalMode"))
        return;
    engine->RegisterEnum("SubSystemEvalMode");
    const struct {
        const char* name;
        int value;
    } modes[] = {{"SSVM_Costs", SSVM_Costs},
                 {"SSVM_Consumes", SSVM_Consumes},
                 {"SSVM_Requires", SSVM_Requires},
                 {"SSVM_Hints", SSVM_Hints},
                 {"SSVM_Provisions", SSVM_Provisions}};
    for (const auto& mode : modes)
        engine->RegisterEnumValue("SubSystemEvalMode", mode.name, mode.value);
}

// With a definition, the number of named values is the limit, otherwise the number of stored ones.
// The index is tested against the stored values in either case: with five names and three values,
// index 4 raises the exception instead of reading past the end.
float effectorValue(uint32_t index, const effector* instance)
{
    const size_t count = instance->def ? instance->def->valueNames.size() : instance->values.size();
    if (index >= count || index >= instance->values.size()) {
        // Setting the exception does not leave this function, so a value still has to be returned.
        setScriptException("Index out-of-bounds when accessing Effector");
        return 0;
    }
    return instance->values[index];
}

// Const, so that the effector functions, which receive `const Effector@`, can fire at once too.
void triggerEffectorNow(EffectEvent* event, const effector* instance)
{
    if (!event) {
        setScriptException("Null Event@ when triggering effector");
        return;
    }
    instance->fire(*event);
}

} // namespace

// Needs two calls, first with true for the names, then with false for the members, which are added
// to types that must already exist.
void registerSubSystemTypes(bool declareOnly)
{
    if (!declareOnly) {
        // Either engine may be null and is then skipped. The second argument tells the member
        // functions whether they are working on the server engine.
        for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
            if (engine) {
                registerSubSystemDefMembers(engine, engine == scriptState.serverEngine);
                registerSubSystemMembers(engine, engine == scriptState.serverEngine);
            }
        // Stands outside the loop, so it runs once however many engines exist; the same goes for
        // declareSubSystemFactory below.
        registerSubSystemFactory();
        return;
    }
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        if (engine)
            declareSubSystemTypes(engine);
    declareSubSystemFactory();
}

void registerSysRefType()
{
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine})
        if (engine)
            registerSysRefMembers(engine);
}

// The types alone, so that effector function declarations can name them; their members come with the effector
// instances.
void registerEffectorTypes()
{
    // Effectors are registered on the server engine alone, so without it there is nothing to do.
    if (!scriptState.serverEngine)
        return;
    scriptState.serverEngine->RegisterObjectType("Effector", 0, asOBJ_REF | asOBJ_NOCOUNT);
    scriptState.serverEngine->RegisterObjectType("EffectorState", 0, asOBJ_REF | asOBJ_NOCOUNT);
}

void registerEffectorMembers()
{
    asIScriptEngine* engine = scriptState.serverEngine;
    if (!engine)
        return;
    // asCALL_CDECL_OBJLAST passes the object as the last argument, which is why both functions
    // take the effector after their script parameters.
    registerScriptMethods(engine, "Effector",
                          {
                              {"float opIndex(uint) const", asFUNCTION(effectorValue), asCALL_CDECL_OBJLAST},
                              {"void trigger(Event@) const", asFUNCTION(triggerEffectorNow), asCALL_CDECL_OBJLAST},
                          });
    // Scripts reach these fields directly by their byte offset, so the declared type has to match
    // the member's type in the struct. A field that changes type needs its declaration changed as
    // well.
    registerScriptProperties(engine, "Effector",
                             {
                                 {"float range", int(offsetof(effector, range))},
                                 {"float projSpeed", int(offsetof(effector, projSpeed))},
                             });
    registerScriptProperties(engine, "EffectorState",
                             {
                                 {"float val1", int(offsetof(EffectorState, val1))},
                                 {"float val2", int(offsetof(EffectorState, val2))},
                             });
}
