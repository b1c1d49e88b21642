// The program's entry: the subsystems above the shell register their services, then the shell runs.
#include "app/program.h"
#include "audio/shell_audio.h"
#include "controls/shell_controls.h"
#include "design/design_script_registrars.h"
#include "editors/shell_editors.h"
#include "empire/empire_script_registrars.h"
#include "foundation/thread_data.h"
#include "gui/session_gui.h"
#include "gui/shell_gui.h"
#include "menus/shell_menus.h"
#include "net/shell_network.h"
#include "orders/order_script_bindings.h"
#include "render/object_graphics.h"
#include "render/shell_render.h"
#include "script/session_scripts.h"
#include "script_client/script_client_registrars.h"
#include "script_universe/object_script_api.h"
#include "universe/map_script_api.h"
#include "universe/session_universe.h"

namespace {

// The script interface of every library, registered by the engine set-up in its fixed order.
void installScriptRegistrars()
{
    installScriptClientRegistrars();
    installDesignScriptRegistrars();
    installEmpireScriptRegistrars();
    installObjectScriptRegistrar();
    installMapScriptRegistrar();
    installOrderScriptRegistrar();
}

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
    installScriptRegistrars();
    registerRenderWithShell();
    registerAudioWithShell();
    registerGuiWithShell();
    registerControlsWithShell();
    registerMenusWithShell();
    registerNetworkWithShell();
    registerEditorsWithShell();
    registerSessionServices();
    const int result = runProgram(argc, argv);
    freeThreadData();
    return result;
}
