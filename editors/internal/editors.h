// The developer editors: the particle-system editor and the model editor, reached from the main menu in
// developer mode.
#pragma once

namespace irr {
struct SEvent;
}

// Each sets sessionActive and runs the editor's frame loop; returning with it set leads back to the main
// menu, clearing it ends the program. Main thread.
void runParticleEditor();
void runModelEditor();

// The editors' camera keys; false while no editor runs.
bool editorCameraKeys(const irr::SEvent& event);
// Picking in the model editor; false while it does not run.
bool pickEditorPoint(const irr::SEvent& event);
