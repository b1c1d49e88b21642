// The map-description script interface's registrar: empty until the map description types are written.
#include "universe/map_script_api.h"

#include "script/script_registrars.h"

void registerMapScriptAPI() {}

void installMapScriptRegistrar() { scriptRegistrars.registerMapScriptAPI = registerMapScriptAPI; }
