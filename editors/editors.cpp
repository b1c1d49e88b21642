// Stand-ins for the particle editor's screen and panels until they are built: the screen returns to the main menu
// at once.
#include "editors/internal/editors.h"
#include "editors/internal/particle_editor.h"

#include "app/app_state.h"

ParticleEditorState particleEditor;

void runParticleEditor()
{
    appState.sessionActive = true;
}

void loadAllMaterials() {}
void restartPreview() {}
void stopPreviewSystems() {}
void updatePreviewSystems(float) {}
bool onParticleFileMenu(const irr::SEvent&) { return false; }
bool onParticleBackgroundMenu(const irr::SEvent&) { return false; }
void refreshParticlePanel() {}
void addSubSystem(const std::wstring&, float, float) {}
void addMaterialToSystem(const irr::video::SMaterial&, const std::wstring&) {}
