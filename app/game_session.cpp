// The game session. Until the session's loading phases exist, a session ends at once and leads back to the
// main menu.
#include "app/game_session.h"

#include "app/command_line.h"
#include "foundation/log.h"

int runGameSession(const std::string& name)
{
    logError("Cannot start a game with '%s': game sessions are not available yet\n", name.c_str());
    return screenMainMenu;
}
