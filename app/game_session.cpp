// The game session: its loading phases, the frame loop, then its teardown.
#include "app/game_session.h"

#include "app/command_line.h"
#include "app/internal/game_session_data.h"

int runGameSession(const std::string& name)
{
    GameSession session;
    session.name = name;
    bool ended = false;
    const bool loaded = loadGameSession(session, ended);
    if (ended)
        return screenMainMenu;
    if (loaded) {
        runFrameLoop(session.loop);
        tearDownGame(session);
    }
    return tearDownGameData(session);
}
