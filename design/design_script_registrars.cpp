// The ship design library's script registrars: effect events, the subsystem and effector type names so far.
#include "design/internal/design_script_registrars.h"

#include <angelscript.h>

#include "design/effects/event_script.h"
#include "design/subsystem_def.h"
#include "script/script_engines.h"

using namespace AngelScript;

namespace {

// The names of the types, so that the alter hooks of the data files can be declared; their members come with the
// subsystem script interface.
void declareSubSystemTypes(asIScriptEngine* engine)
{
    for (const char* type : {"subSystemDef", "subSystem"})
        if (!engine->GetTypeInfoByName(type))
            engine->RegisterObjectType(type, 0, asOBJ_REF | asOBJ_NOCOUNT);
    if (engine->GetTypeInfoByName("SubSystemEvalMode"))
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

} // namespace

void registerSubSystemTypes(bool declareOnly)
{
    if (!declareOnly)
        return;
    for (asIScriptEngine* engine : {serverEngine, clientEngine})
        if (engine)
            declareSubSystemTypes(engine);
}

void registerSysRefType() {}

// The types alone, so that effector function declarations can name them; their members come with the effector
// instances.
void registerEffectorTypes()
{
    if (!serverEngine)
        return;
    serverEngine->RegisterObjectType("Effector", 0, asOBJ_REF | asOBJ_NOCOUNT);
    serverEngine->RegisterObjectType("EffectorState", 0, asOBJ_REF | asOBJ_NOCOUNT);
}
