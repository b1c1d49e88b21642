// The controls library's session state in one record: the key bindings, the cheat switch and the galaxy view's
// mouse state.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "controls/internal/galaxy_view_state.h"
#include "controls/key_bindings.h"

struct ControlsState {
    // Per key code one binding. Main thread (and the thread of a client script that calls the binding functions);
    // no lock. Cleared when the client engine goes (its functions go with it) and refilled from controls.cfg.
    KeyBinding keyBindingTable[256];
    // Every key bound to a named action, per action in the order the keys were bound. Written with the table.
    std::multimap<const NativeKeyAction*, uint8_t, ActionRankOrder> actionKeys;
    // The registered actions' names; looking up an unknown record adds it with an empty name. Main thread, at
    // start-up.
    std::map<const NativeKeyAction*, std::wstring> actionNames;
    // Set by "sv_cheats"; the cheat commands refuse to work while it is false. Main thread; never reset.
    bool cheatsEnabled = false;
    // What the galaxy view's mouse input has seen: held buttons, drags, hovered objects. Main thread.
    GalaxyViewState galaxyView;
    // The pending move-to-point order of the galaxy view. Main thread.
    MoveToPointState moveToPoint;
};
extern ControlsState controlsState;
