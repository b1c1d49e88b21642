// What the shell asks of the in-game controls: the console, the key bindings and the galaxy view's mouse.
#pragma once
#include <string>

#include "foundation/upward_link.h"

#include "foundation/log.h"

namespace irr {
struct SEvent;
}

class IShellControls {
public:
    virtual ~IShellControls() = default;
    virtual void initConsole() = 0;
    // The log sink that copies log lines into the console (registered after initConsole, removed at shutdown).
    virtual LogSink consoleLogSink() const = 0;
    virtual void consolePrint(const std::wstring& line) = 0;
    virtual void registerConsoleCommands() = 0;
    // Runs one console command line (the lines of autoexec.ini come here).
    virtual void runConsoleCommand(const std::string& line) = 0;
    // Makes the global key-binding table the one key events use.
    virtual void activateKeyBindings() = 0;
    // Registers the named key actions and loads (or creates) controls.cfg.
    virtual void initKeyActions() = 0;
    // Runs the binding of a key code with the flags: bit 0 pressed, 1 Control, 2 Shift, 3 Alt.
    virtual bool runKeyBinding(int slot, unsigned flags) = 0;
    // While a game runs, key code 27 (Escape) runs the Escape action (the session's GUI scripts); unbound again at
    // teardown. Main thread.
    virtual void bindEscapeKey(bool bound) = 0;
    // Drops the galaxy view's reference to the object under the cursor (the GUI took the mouse).
    virtual void releaseHoveredObject() = 0;
    // The galaxy view's mouse handler, the last mouse callback.
    virtual bool onGameViewMouseEvent(const irr::SEvent& event) = 0;
    // Binds the console window's ids again after a screen emptied the GUI callback table. Main thread.
    virtual void bindConsoleWindowCallbacks() {}
    // Hides the console (leaving a running game). Main thread.
    virtual void hideConsole() {}
    // The galaxy view's frame steps, main thread: first in a drawn frame; after the empires' update; after the GUI
    // worker was released and before the camera update.
    virtual void onWindowFocusChange() {}
    // Right after it, while the main thread holds the GUI: an interface script that failed since the last frame is
    // named to the player in the opened console.
    virtual void showScriptFaults() {}
    virtual void updateMouseOver() {}
    virtual void updateGameView() {}
    // Inside the frame's scene, after it was drawn: the move-target lines and the green selection box.
    virtual void drawGalaxyViewOverlay() {}
    // "Initialize GUI", after the callback table was emptied: the view's dialogs bind their ids.
    virtual void bindGameViewCallbacks() {}
    // The session's end: the view lets go of its objects and looks the script hooks up again next session.
    virtual void resetGalaxyView() {}
    // Once the session's GUI stands ("#EV_InitGui"): the right-click action list is made and bound. Main thread.
    virtual void buildActionList() {}
    // Before the session's GUI callbacks are emptied and the script engines released: the action list goes.
    virtual void destroyActionList() {}
};

// Installed by the controls library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellControls> shellControls;
