// The script_client library's registration.
#include "script_client/script_client_library.h"

#include "script/script_registrars.h"
#include "script_client/internal/script_client_registrars.h"
#include "script_client/internal/session_gui_scripts.h"

// Hands over the two registrars under separate phases, value types apart from the types that
// depend on them, then installs the session's GUI service.
void registerScriptClientLibrary()
{
    addScriptRegistrar(ScriptPhase::valueTypes, registerGuiScriptApi);
    addScriptRegistrar(ScriptPhase::dependentTypes, registerClientScriptApi);
    registerGuiScriptsWithSession();
}
