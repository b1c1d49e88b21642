// The shell's controls service over the console, the key bindings and the galaxy view input.
#include "controls/internal/shell_controls.h"

#include "app/IShellControls.h"
#include "controls/internal/action_list.h"
#include "controls/console.h"
#include "controls/console_commands.h"
#include "controls/console_window.h"
#include "controls/internal/console_handlers.h"
#include "controls/galaxy_view_input.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/text_convert.h"
#include "controls/internal/move_to_point.h"
#include "render/view/system_names.h"

namespace {

// Serves the shell's calls by handing them on to the console, key binding and galaxy view
// functions, and keeps no state of its own. Most methods forward one call; those for the overlay,
// the game view's callbacks and the view reset bundle two, so that the shell needs only one. The
// single static instance below reaches the shell when registerControlsWithShell installs it.
class ShellControls : public IShellControls {
public:
    // The leading :: is needed here and below wherever a method shares its name with the function
    // it calls: without it the name would find the method itself instead of the free function.
    void initConsole() override { ::initConsole(); }
    LogSink consoleLogSink() const override { return ::consoleLogSink; }
    void consolePrint(const std::wstring& line) override { ::consolePrint(line); }
    void registerConsoleCommands() override { ::registerConsoleCommands(); }
    // autoexec.ini's lines run without echo.
    void runConsoleCommand(const std::string& line) override { ::runConsoleCommand(toWide(line), false); }
    void activateKeyBindings() override { ::activateKeyBindings(); }
    void initKeyActions() override { ::initKeyActions(); }
    bool runKeyBinding(int slot, unsigned flags) override { return ::runKeyBinding(slot, flags); }
    void bindEscapeKey(bool bound) override { ::bindEscapeKey(bound); }
    void releaseHoveredObject() override { ::releaseHoveredObject(); }
    bool onGameViewMouseEvent(const irr::SEvent& event) override { return ::onGameViewMouseEvent(event); }
    void bindConsoleWindowCallbacks() override { ::bindConsoleWindowCallbacks(); }
    void hideConsole() override { ::hideConsole(); }
    void onWindowFocusChange() override { ::onWindowFocusChange(); }
    void showScriptFaults() override { showInterfaceScriptFault(); }
    void updateMouseOver() override { ::updateMouseOver(); }
    void updateGameView() override { ::updateGameView(); }
    void drawGalaxyViewOverlay() override
    {
        drawSystemNames();
        drawSelectionBox(); // the box the player drags stays over the names
    }
    void bindGameViewCallbacks() override
    {
        bindCargoTransferCallbacks();
        dropCheatsOnNetworkClient(); // a session that starts as a network client plays without cheats
    }
    void buildActionList() override { buildRightClickMenu(); }
    void destroyActionList() override { destroyActionLists(); }
    void resetGalaxyView() override
    {
        ::resetGalaxyView();
        // A view reset also lets go of the cargo dialog, which ::resetGalaxyView is not relied on
        // to do.
        releaseCargoDialog();
    }
};

// Static, so that the address given to install stays valid for as long as this library is loaded.
ShellControls service;

}

void registerControlsWithShell()
{
    shellControls.install(&service);
}
