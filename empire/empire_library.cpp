// The empire library's registration.
#include "empire/empire_library.h"

#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/empire_script_services.h"
#include "empire/internal/session_empires.h"
#include "empire/universe_empire_link.h"
#include "script/script_engines.h"
#include "script/script_registrars.h"

namespace {

void researchTypes(bool declareOnly)
{
    registerResearchTypes(serverEngine, declareOnly, true);
    registerResearchTypes(clientEngine, declareOnly, false);
}

} // namespace

// Treaties and achievements register on both engines themselves, and research per engine, each in two passes:
// names, then members. Achievement members come last, after any library that brings the texture type.
void addEmpireScriptRegistrars()
{
    addScriptRegistrar(ScriptPhase::typeNames, [] { registerTreatyTypes(true); });
    addScriptRegistrar(ScriptPhase::typeNames, [] { researchTypes(true); });
    addScriptRegistrar(ScriptPhase::typeNames, [] { registerAchievementTypes(true); });
    addEngineRegistrar(ScriptPhase::baseTypes, registerEmpireType);
    addScriptRegistrar(ScriptPhase::baseTypes, [] { registerTreatyTypes(false); });
    addEngineRegistrar(ScriptPhase::baseTypes, registerTreatyListType);
    addEngineRegistrar(ScriptPhase::dependentTypes, registerEmpireObjectsType);
    addEngineRegistrar(ScriptPhase::dependentTypes, registerFleetType);
    addEngineRegistrar(ScriptPhase::members, registerEmpireDesignMembers);
    addScriptRegistrar(ScriptPhase::members, [] { researchTypes(false); });
    addScriptRegistrar(ScriptPhase::members, [] { registerAchievementTypes(false); });
}

void registerEmpireLibrary()
{
    installUniverseEmpireLink();
    installEmpireScriptServices();
    registerEmpiresWithSession();
    installEmpireSaveSection();
    addEmpireScriptRegistrars();
}
