// The script library's registration.
#include "script/script_library.h"

#include "script/internal/session_scripts.h"
#include "script/internal/shell_scripts.h"
#include "script/script_contexts.h"
#include "script/internal/server_message.h"

// Runs the library's five registration steps in a fixed order, the shell's first and the server
// module message last, returning nothing.
void registerScriptLibrary()
{
    registerScriptsWithShell();
    registerScriptsWithSession();
    installModuleDataSection();
    installThreadContextHooks();
    registerServerModuleMessage();
}
