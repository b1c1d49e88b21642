// The particle editor comes with its own issue; until then it returns to the main menu at once.
#include "editors/internal/editors.h"

#include "app/app_state.h"

void runParticleEditor()
{
    appState.sessionActive = true;
}
