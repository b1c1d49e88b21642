// What the screen loop and the input callbacks ask of the developer editors.
#pragma once
#include "foundation/upward_link.h"

namespace irr {
struct SEvent;
}

class IShellEditors {
public:
    virtual ~IShellEditors() = default;
    // Each runs its editor's frame loop; leaving sessionActive set returns to the main menu, clearing it ends
    // the program.
    virtual void runParticleEditor() = 0;
    virtual void runModelEditor() = 0;
    // Camera keys while an editor runs.
    virtual bool editorCameraKeys(const irr::SEvent& event) = 0;
    // Picking while the model editor runs.
    virtual bool pickEditorPoint(const irr::SEvent& event) = 0;
};

// Installed by the editors library's registration; until then the null default (editors that end at once).
extern UpwardLink<IShellEditors> shellEditors;
