// The registration order of the engine set-up: value types first, then each subsystem after those it names.
#include "script/script_registrars.h"

#include "script/script_array.h"
#include "script/script_dictionary.h"
#include "script/script_engines.h"
#include "script/script_math.h"
#include "script/script_string.h"
#include "script/server_message.h"
#include "script/utility_script_api.h"
#include "script/xml_script_api.h"

using AngelScript::asIScriptEngine;

ScriptRegistrars scriptRegistrars;

namespace {

// Once for the server engine, then once for the client engine.
template <class... Args>
void onBoth(void (*registrar)(asIScriptEngine*, Args...), Args... args)
{
    if (!registrar)
        return;
    registrar(serverEngine, args...);
    registrar(clientEngine, args...);
}

// The server engine with server true, then the client engine with false.
void perEngine(void (*registrar)(asIScriptEngine*, bool))
{
    if (!registrar)
        return;
    registrar(serverEngine, true);
    registrar(clientEngine, false);
}

void researchTypes(bool declareOnly)
{
    if (auto registrar = scriptRegistrars.registerResearchTypes) {
        registrar(serverEngine, declareOnly, true);
        registrar(clientEngine, declareOnly, false);
    }
}

template <class... Args>
void once(void (*registrar)(Args...), Args... args)
{
    if (registrar)
        registrar(args...);
}

void registerValueTypes()
{
    const bool portable = scriptLibraryIsPortable();
    onBoth(&registerScriptArray);
    onBoth(portable ? &registerScriptMathGeneric : &registerScriptMath);
    onBoth(&registerScriptString);
    onBoth(portable ? &registerScriptDictionaryGeneric : &registerScriptDictionary);
}

} // namespace

void runScriptRegistrars()
{
    const ScriptRegistrars& r = scriptRegistrars;
    registerValueTypes();
    once(r.registerGuiScriptApi);
    once(r.registerSubSystemTypes, true);
    once(r.registerTreatyTypes, true);
    researchTypes(true);
    perEngine(r.registerEmpireType);
    once(r.registerTreatyTypes, false);
    onBoth(r.registerTreatyListType);
    perEngine(r.registerObjectScriptAPI);
    onBoth(r.registerEmpireObjectsType);
    perEngine(r.registerFleetType);
    once(r.registerEventType);
    once(r.registerSysRefType);
    once(r.registerEffectorTypes);
    once(r.registerMapScriptAPI);
    once(r.registerClientScriptApi);
    once(r.registerOrderBindings);
    registerEvaluateFormula();
    registerXmlScriptApi();
    registerSendServerMessage();
    registerUtilityScriptApi();
    researchTypes(false);
    once(r.registerSubSystemTypes, false);
}
