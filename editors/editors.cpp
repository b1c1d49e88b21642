// The developer editors. They come with their own subsystem; until then each returns to the main menu at once
// and no editor input is used.
#include "editors/internal/editors.h"

#include "app/app_state.h"
#include "app/process_state.h"

void runParticleEditor()
{
    appState.sessionActive = true;
}

void runModelEditor()
{
    appState.sessionActive = true;
}

bool editorCameraKeys(const irr::SEvent&)
{
    return false;
}

bool pickEditorPoint(const irr::SEvent&)
{
    return false;
}
