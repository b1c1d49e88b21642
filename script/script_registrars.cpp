// The engine set-up's registration: the host's value types, then every library's registrars phase by phase.
#include "script/script_registrars.h"

#include <array>
#include <vector>

#include "script/internal/script_math.h"
#include "script/internal/utility_script_api.h"
#include "script/internal/xml_script_api.h"
#include "script/internal/script_array.h"
#include "script/internal/script_dictionary.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script/internal/server_message.h"

using AngelScript::asIScriptEngine;

namespace {

ScriptJitLink interpretedOnly;

// Filled at start-up; read only by the loader thread afterwards.
std::array<std::vector<ScriptRegistrar>, size_t(ScriptPhase::count)>& phases()
{
    // Built on the first call, so a registrar added during static initialisation finds a
    // constructed list, whatever order the files are initialised in.
    static std::array<std::vector<ScriptRegistrar>, size_t(ScriptPhase::count)> list;
    return list;
}

template <class Registrar>
void onBoth(Registrar registrar)
{
    registrar(scriptState.serverEngine);
    registrar(scriptState.clientEngine);
}

void registerValueTypes()
{
    // A library built for maximum portability has no native calling conventions, so math and
    // dictionary then use their generic versions. Array and string have one registration for both
    // cases.
    const bool portable = scriptLibraryIsPortable();
    onBoth(&registerScriptArray);
    onBoth(portable ? &registerScriptMathGeneric : &registerScriptMath);
    onBoth(&registerScriptString);
    onBoth(portable ? &registerScriptDictionaryGeneric : &registerScriptDictionary);
}

void registerHostFunctions()
{
    registerEvaluateFormula();
    registerXmlScriptApi();
    registerSendServerMessage();
    registerUtilityScriptApi();
}

void runPhase(ScriptPhase phase)
{
    // A registrar must not add another to the phase being run: the vector could reallocate under
    // this loop.
    for (const ScriptRegistrar& registrar : phases()[size_t(phase)])
        registrar();
}

} // namespace

UpwardLink<ScriptJitLink> scriptJitLink("scriptJitLink", "jit", interpretedOnly);

void addScriptRegistrar(ScriptPhase phase, ScriptRegistrar registrar)
{
    // `count` is not a usable phase here, as it would index one past the last list.
    phases()[size_t(phase)].push_back(std::move(registrar));
}

void addEngineRegistrar(ScriptPhase phase, EngineRegistrar registrar)
{
    // The engines are read when the registrar runs, not when it is added, because at start-up they
    // do not exist yet.
    addScriptRegistrar(phase, [registrar] {
        registrar(scriptState.serverEngine, true);
        registrar(scriptState.clientEngine, false);
    });
}

void addEngineRegistrar(ScriptPhase phase, BothEnginesRegistrar registrar)
{
    addScriptRegistrar(phase, [registrar] { onBoth(registrar); });
}

void clearScriptRegistrars()
{
    for (auto& list : phases())
        list.clear();
}

// Phases run from 0 to 5. The host functions go in just before `members` (5), so they can name
// types from `dependentTypes` (4) and earlier. The lists are kept, so a later set-up can run them
// again on new engines.
void runScriptRegistrars()
{
    registerValueTypes();
    for (size_t phase = 0; phase < size_t(ScriptPhase::count); ++phase) {
        if (ScriptPhase(phase) == ScriptPhase::members)
            registerHostFunctions();
        runPhase(ScriptPhase(phase));
    }
}
