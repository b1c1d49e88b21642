// What a game session asks of the GUI script interface: the GUI's turns between threads, animations, the Escape
// action and the teardown of the Escape stack and animations.
#pragma once
#include "foundation/upward_link.h"

// The defaults do nothing (no script interface: nothing is held, nothing animates, Escape is not taken).
class ISessionGuiScripts {
public:
    virtual ~ISessionGuiScripts() = default;
    // The calling thread holds the GUI from now (the main thread when its wait for the GUI worker returns, the GUI
    // worker at the start of its step) and applies the handle releases other threads left for it.
    virtual void claimGuiTurn() {}
    // The GUI worker's step, before the GUI modules' tick: advances the element animations by the frame's real time.
    virtual void updateAnimations(float seconds) {}
    // The Escape key action (flags bit 0: pressed): the Escape stack first, else the gui module's escape menu.
    virtual bool onEscapeKey(unsigned flags) { return false; }
    // Teardown, on the main thread once the workers stopped and before the modules are discarded: empties the
    // Escape stack and the animations, and every thread applies its handle releases at once from now.
    virtual void tearDown() {}
    // Teardown, after the modules' deinit and before the callback table and the engines go: every scripted element
    // gives up its script handler and leaves the GUI.
    virtual void removeScriptedElements() {}
};

// Installed by the script_client library's registration.
extern UpwardLink<ISessionGuiScripts> sessionGuiScripts;
