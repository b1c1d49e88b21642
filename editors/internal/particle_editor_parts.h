// The particle editor screen's own parts, shared by its files and its tests: what the screen keeps besides the
// editor state, and the building and removal of its GUI.
#pragma once
#include <vector>

#include "editors/internal/editor_backgrounds.h"

namespace irr {
namespace scene {
class ICameraSceneNode;
}
namespace gui {
class IGUIElement;
class IGUIStaticText;
}
}

// Main thread, valid while the editor runs.
struct ParticleEditorScreen {
    irr::scene::ICameraSceneNode* camera = nullptr; // one reference; removed when the editor ends
    irr::gui::IGUIStaticText* infoText = nullptr;   // id 1010, one of the editor elements
    std::vector<EditorBackground> backgrounds;
};
extern ParticleEditorScreen particleEditorScreen;

// Removes every editor element (each was grabbed when made, so one already closed is still safe to touch).
void removeParticleEditorGui();
// Test hook (QUORVANE_TEST_UI_RECTS): logs where the menus, tool-bar buttons and panel elements are on the screen.
void logParticleEditorMarks();

struct GUIEvent;

// Binds the value editors' handlers (emitter rows, sub-systems, materials, keys) in the GUI callback table.
void bindParticleValueHandlers();
// Tool bar 60: a fresh descriptor (state word 1) in the edited system, the preview restarted, the panel refilled,
// no current name or file (so the next Save asks for one). True on a click.
bool onParticleNew(const GUIEvent& event);

// The edit box of `id` in the subtree of `scope` (a button may share the id), or null.
irr::gui::IGUIElement* findEditBox(irr::gui::IGUIElement* scope, int id);
