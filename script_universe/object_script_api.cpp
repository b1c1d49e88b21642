// The universe script interface's registrar: empty until that interface is written.
#include "script_universe/object_script_api.h"

#include "script/script_registrars.h"

void registerObjectScriptAPI(AngelScript::asIScriptEngine*, bool) {}

void installObjectScriptRegistrar() { scriptRegistrars.registerObjectScriptAPI = registerObjectScriptAPI; }
