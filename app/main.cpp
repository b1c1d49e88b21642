// The program's entry: the subsystems above the shell register their services, then the shell runs.
#include "app/program.h"
#include "audio/shell_audio.h"
#include "controls/shell_controls.h"
#include "editors/shell_editors.h"
#include "foundation/thread_data.h"
#include "gui/shell_gui.h"
#include "menus/shell_menus.h"
#include "net/shell_network.h"
#include "render/object_graphics.h"
#include "render/shell_render.h"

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
    const int result = runProgram(argc, argv);
    freeThreadData();
    return result;
}
