// What a game session asks of the GUI toolkit: its callback table and its skin atlas.
#pragma once
#include "foundation/upward_link.h"

struct GUIEvent;

class ISessionGui {
public:
    virtual ~ISessionGui() = default;
    // Main thread. Empties the GUI callback table.
    virtual void clearCallbacks() = 0;
    // Main thread. Binds a native callback to an element id, replacing what was bound.
    virtual void bindCallback(int elementId, bool (*callback)(const GUIEvent& event)) = 0;
    // Main thread, while loading (the active mod and the materials are known): the session's skin file.
    virtual void loadSkin() = 0;
    // Main thread, at teardown once the session's windows and scripts are gone: frees the skin's elements.
    virtual void clearSkin() = 0;
};

// Installed by the gui library's registration; until then the null default (a table that keeps nothing).
extern UpwardLink<ISessionGui> sessionGui;
