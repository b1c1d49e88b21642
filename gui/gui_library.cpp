// The gui library's registration.
#include "gui/gui_library.h"

#include "gui/internal/gui_script_services.h"
#include "gui/internal/session_gui.h"
#include "gui/internal/shell_gui.h"

// Hands the shell, the session and the script services their GUI hooks, in that order.
void registerGuiLibrary()
{
    registerGuiWithShell();
    registerGuiWithSession();
    installGuiScriptServices();
}
