// What a game session asks of the empires: their data files, the empires of a new game, their frame step and
// their end.
#pragma once
#include <string>

#include "foundation/upward_link.h"

// The empires of a new game made from the game settings, and the empire images they take in turn.
struct NewGameEmpires {
    float difficulty = 3;  // "Difficulty" of every computer empire
    float cheats = 0;      // "Cheats" of every computer empire
    bool contact = false;  // the player sees every empire from the start
    int aiCount = 3;       // computer empires after the player's, while fewer than the most empires are listed
    bool computerPlaysPlayer = false; // a test hook: the player's empire is run by the computer player as well
    unsigned flagCount = 0, portraitCount = 0; // images in the flag and portrait lists (0: index 0 for all)
    unsigned firstFlag = 0, firstPortrait = 0; // the indices the player's empire takes; each next empire the next
    // The background image whose key colour is the empire's colour, -1 for none.
    int (*backgroundOf)(unsigned colour) = nullptr;
};

class ISessionEmpires {
public:
    virtual ~ISessionEmpires() = default;
    // Main thread, a new game before its map script: the last game's empires go, the special empires come.
    virtual void createEmpires() = 0;
    // Main thread, a new game without a lobby, after createEmpires: the player's empire (the player empire from
    // now on), then the computer empires.
    virtual void createEmpiresFromSettings(const NewGameEmpires& settings) {}
    // Main thread, a lobby game's host once its empires exist (a test hook): the computer player runs every empire,
    // those the players play too, as the scripts see it; who plays which empire does not change.
    virtual void letComputerPlayEveryEmpireForTest() {}
    // Main thread, once every empire of a new game exists: each applies its traits to itself, in list order.
    virtual void applyTraits() {}
    // Main thread: every valid empire reads its build queues from the XML file at `path` (nothing when it cannot
    // be read).
    virtual void loadBuildQueues(const std::string& path) {}
    // The player's empire's name, or an empty text when there is none.
    virtual std::wstring playerEmpireName() const { return {}; }
    // A message to the player's empire (nothing without one); time -1 means now.
    virtual void messagePlayer(const std::wstring& text, const char* category, int priority, double time) {}
    // Main thread, a drawn frame whose game step is above 0: every empire's update with that step, then the
    // galaxy-wide research figures.
    virtual void tickEmpires(float frameGameTime) = 0;
    // Main thread, every drawn frame: the player's empire becomes the one scripts act for.
    virtual void activatePlayerEmpire() = 0;
    // Main thread: one log line per valid empire ("Game summary: ..."), for the test hook of whole games.
    virtual void logGameSummary() const {}
    // The whole-game test hooks' digest: the empires' lines, appended (every empire on a host, a client's own).
    virtual void writeEmpireDigestForTest(std::string& out) const {}
    // Main thread, after the galaxy is gone and before the data files unload: the empires, which point at the
    // technologies, clauses and traits.
    virtual void clearData() = 0;
};

// Installed by the empire library's registration; until then the null default (a session without empires).
extern UpwardLink<ISessionEmpires> sessionEmpires;
