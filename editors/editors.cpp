// The developer editors. They come with their own subsystem; until then each returns to the main menu at once
// and no editor input is used.
#include "editors/internal/editors.h"

#include "app/process_state.h"

void runParticleEditor()
{
    sessionActive = true;
}

void runModelEditor()
{
    sessionActive = true;
}

bool editorCameraKeys(const irr::SEvent&)
{
    return false;
}

bool pickEditorPoint(const irr::SEvent&)
{
    return false;
}
