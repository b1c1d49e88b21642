// A new game's set-up.
#include "app/internal/new_game.h"

#include "app/ISessionEmpires.h"
#include "app/ISessionUniverse.h"
#include "app/internal/session_messages.h"
#include "app/session_state.h"

void setupNewGame(const std::string& mapPath)
{
    setGameTime(0);
    sessionUniverse->resetObjectIds();
    sessionEmpires->createEmpires();
    if (!sessionUniverse->runMapScript(mapPath)) {
        sessionUniverse->createFallbackSystem();
        showSessionMessage(L"Error loading map",
                           L"The map script failed to create any systems.\nPlease quit to the main menu and use a "
                           L"different map.\nMore details in the log and console\n",
                           false);
        return;
    }
    sessionUniverse->finishGalaxySetup(true);
}
