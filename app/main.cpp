// The program's entry: the subsystems above the shell register their services, then the shell runs.
#include "app/program.h"
#include "audio/audio_script_services.h"
#include "audio/shell_audio.h"
#include "controls/controls_script_services.h"
#include "controls/shell_controls.h"
#include "design/design_data_services.h"
#include "design/design_script_registrars.h"
#include "editors/shell_editors.h"
#include "empire/empire_script_registrars.h"
#include "empire/empire_script_services.h"
#include "foundation/thread_data.h"
#include "gui/gui_script_services.h"
#include "gui/session_gui.h"
#include "gui/shell_gui.h"
#include "menus/shell_menus.h"
#include "net/net_script_services.h"
#include "net/shell_network.h"
#include "orders/order_script_bindings.h"
#include "render/object_graphics.h"
#include "render/shell_render.h"
#include "script/session_scripts.h"
#include "script/shell_scripts.h"
#include "script_client/script_client_registrars.h"
#include "script_universe/object_script_api.h"
#include "script_universe/snapshot_readers.h"
#include "universe/map_script_api.h"
#include "universe/session_universe.h"

namespace {

// Every library's script interface, and what the script host's own functions ask of each library, in place
// before any engine is made (by a session's loader or by the script test).
void installScriptServices()
{
    installMapScriptRegistrar();
    installEmpireScriptRegistrars();
    installDesignScriptRegistrars();
    installDesignDataServices();
    installOrderScriptRegistrar();
    installObjectScriptRegistrar();
    installScriptClientRegistrars();
    installUniverseSnapshotReaders();
    installEmpireScriptServices();
    installAudioScriptServices();
    installGuiScriptServices();
    installControlsScriptServices();
    installNetScriptServices();
}

// What a game session asks of the libraries above the shell.
void registerSessionServices()
{
    registerScriptsWithSession();
    registerUniverseWithSession();
    registerGuiWithSession();
}

}

int main(int argc, char** argv)
{
    initThreadData();
    installUniverseGraphicsLink();
    registerRenderWithShell();
    registerAudioWithShell();
    registerGuiWithShell();
    registerControlsWithShell();
    registerMenusWithShell();
    registerNetworkWithShell();
    registerEditorsWithShell();
    registerScriptsWithShell();
    installScriptServices();
    registerSessionServices();
    const int result = runProgram(argc, argv);
    freeThreadData();
    return result;
}
