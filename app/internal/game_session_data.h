// One game session's own state, from its loading phases through the frame loop to its teardown.
#pragma once
#include <string>

#include "app/frame_loop.h"
#include "app/frame_workers.h"
#include "app/internal/join_wait.h"
#include "app/internal/session_kind.h"

// Lives on the stack of runGameSession. Main thread only (the workers touch only their own blocks).
struct GameSession {
    std::string name; // the save or map name the session was started with
    SessionKind kind = SessionKind::newGame;
    std::string mapName;        // a new game's map: lower case with ".as", then its path once discovered
    std::string savePath;       // a loaded game's save in the Saves folder, resolved once for the pre-read and the load
    unsigned seed = 0;          // the game setting "SEED", which seeds every thread's generator
    bool aiTakeover = true;     // "SV_AI_TAKEOVER"
    bool allowSpectators = true; // "SV_ALLOW_SPECTATORS"
    bool galaxyFailed = false;  // no galaxy could be made: the teardown skips what only a galaxy needs
    FrameWorkers workers;
    FrameLoopState loop;
    NetworkPoll networkPoll; // runs the network's update while a network game's session loads
};

// The loading phases up to the frame loop; false when the session ends before it (its teardown then follows
// from the game data on, unless `ended` says that nothing needs tearing down: a missing mod).
bool loadGameSession(GameSession& session, bool& ended);
// The teardown after the frame loop: the workers, the scripts' deinit and the galaxy.
void tearDownGame(GameSession& session);
// The teardown of the game data, the scene and the registries, also after a failed galaxy. Returns the next screen.
int tearDownGameData(GameSession& session);
