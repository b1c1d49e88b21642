// The client and GUI script interface's registrars: empty until that interface is written.
#include "script_client/script_client_registrars.h"

#include "script/script_registrars.h"

void registerGuiScriptApi() {}

void registerClientScriptApi() {}

void installScriptClientRegistrars()
{
    scriptRegistrars.registerGuiScriptApi = registerGuiScriptApi;
    scriptRegistrars.registerClientScriptApi = registerClientScriptApi;
}
