// What a game session asks of the universe: the galaxy of a new game, its processing threads, its tick and its end.
#pragma once
#include <string>

#include "foundation/profiler.h"
#include "foundation/upward_link.h"

class ObjectGraphics;

class ISessionUniverse {
public:
    virtual ~ISessionUniverse() = default;
    // A session starts: dying objects behave normally again (the last teardown left the flag set).
    virtual void beginSession() = 0;
    // A new game: the object UID counter restarts at 1 and the highest UID seen at least at 1.
    virtual void resetObjectIds() = 0;
    // Makes a new empty galaxy the current one, builds the map script at `path` into the server engine as
    // module "map" and runs its "void makeMap(Galaxy@)" on the galaxy. True when the function ran to its end;
    // the galaxy stays the current one either way. Main thread, before the processing threads start.
    virtual bool runMapScript(const std::string& path) = 0;
    // A joining client: the UID counter restarts and a new empty galaxy becomes the current one, for the objects
    // the server sends. Main thread.
    virtual void makeEmptyGalaxy() {}
    // Sizes the current galaxy and fills its spatial index; `newGame` pushes overlapping systems apart.
    virtual void finishGalaxySetup(bool newGame) = 0;
    virtual bool hasGalaxy() const = 0;
    // The systems of the current galaxy (0 without one).
    virtual unsigned systemCount() const { return 0; }
    // A new game: every empire gets its homeworld in the current galaxy (the map's hook, or a plain planet). The
    // graphics of the player's homeworld, for the camera to follow; null when the player got none or it has no
    // graphics. Main thread, after finishGalaxySetup.
    virtual ObjectGraphics* setupHomeworlds() { return nullptr; }
    // The graphics of the player empire's homeworld as a joined player's galaxy shows it (its planet held
    // longest); null for an empire without planets or without graphics. `named`: whether the player plays an empire
    // yet (the host has named it; a spectator plays none). Main thread.
    virtual ObjectGraphics* playerHomeworld(bool& named)
    {
        named = false;
        return nullptr;
    }
    // The radius around the origin that holds every system (0 without a galaxy).
    virtual float galaxySize() const = 0;

    // Starts the processing threads for the configured count (0 in single-threaded mode: the galaxy's tick then
    // ticks the systems itself); returns how many started.
    virtual unsigned startSystemProcessing(int configuredCount) = 0;
    virtual void pauseSystemProcessing() = 0;
    virtual void resumeSystemProcessing() = 0;
    // The galaxy's own tick. The galaxy worker, or the main thread when single-threaded.
    virtual void tickGalaxy(float step) = 0;
    // Resumes processing, kills the current galaxy and drops the session's reference to it.
    virtual void destroyGalaxy() = 0;

    // Logs the objects that are still registered after the galaxy is gone.
    virtual void reportLeakedObjects() = 0;
    // Empties the object registry; the highest UID seen goes back to 1.
    virtual void clearObjects() = 0;

    // Teardown, after the galaxy is gone and before the script engines: forgets the object hooks of the session's
    // scripts.
    virtual void unbindScriptHooks() {}
    // Test hooks of whole networked games (main thread, processing paused). The objects of the galaxy, a line each
    // in UID order: UID, kind, owner id, container UID, a ship's design name, a planet's structure count and level
    // total; added to `out`.
    virtual void writeObjectDigestForTest(std::string& out) {}
    // The ships' absolute positions and velocities to the log ("Flight:" lines, with the game time and each ship's
    // own clock); a host's and a single-player game's moving ships only, a client's every ship.
    virtual void logFlightForTest(double gameTime) {}
    // A client asks its host to check every planet and ship it holds (object checks go out ten per update); how
    // many it asked for.
    virtual unsigned checkObjectsForTest() { return 0; }

    // The processing threads' profiler reports its sections (with the row callback, or without one, which only
    // restarts its figures); nothing while no processing thread has started.
    virtual void reportProcessingProfile(const ProfileRowCallback* row) {}
};

// Installed by the universe library's registration; until then the null default (a universe without a galaxy).
extern UpwardLink<ISessionUniverse> sessionUniverse;
