// The controls library's registration.
#include "controls/controls_library.h"

#include "controls/internal/controls_script_services.h"
#include "controls/internal/galaxy_view_settings.h"
#include "controls/internal/shell_controls.h"

// Runs the three installers of the controls library in turn: the shell side, the script services,
// the galaxy-view settings.
void registerControlsLibrary()
{
    registerControlsWithShell();
    installControlsScriptServices();
    installGalaxyViewSettings();
}
