// The universe library's registration.
#include "universe/universe_library.h"

#include "script/script_registrars.h"
#include "universe/internal/map_script_api.h"
#include "universe/internal/session_universe.h"
#include "universe/internal/universe_script_hooks.h"
#include "universe/map_script_runner.h"

void registerUniverseLibrary()
{
    registerUniverseWithSession();
    installUniverseSaveSections();
    installUniverseScriptHooks();
    installMapEnvironmentHook();
    addScriptRegistrar(ScriptPhase::dependentTypes, registerMapScriptAPI);
}
