// The frame loop of a game session: the game clock, the pacing of drawn frames, autosave and the drawn frame.
#pragma once
#include <atomic>
#include <memory>

#include "foundation/timer.h"

namespace irr::scene {
class ICameraSceneNode;
class ISceneNode;
}
class FrameWorkers;

// What this process is in a network game; all false in a single-player game.
struct SessionRole {
    bool networkGame = false;
    bool client = false;  // receives the galaxy from a server; runs no server modules
    bool hosting = false; // the server of a network game
};

// The loop's state, made by the session's loading phases. Main thread only.
struct FrameLoopState {
    SessionRole role;
    FrameWorkers* workers = nullptr; // the session's; never null while the loop runs
    std::unique_ptr<HiresTimer> timer;
    irr::scene::ICameraSceneNode* camera = nullptr; // the scene's; null draws no scene
    irr::scene::ISceneNode* skyBox = nullptr;       // invisible to the scene's own drawing; may be null
    irr::scene::ISceneNode* backdrop = nullptr;     // the distant galaxies' parent; may be null
    float galaxySize = 0;                           // the galaxy's bounding radius, for the clip planes

    float accumulator = 0;   // real seconds since the last drawn frame, at most 0.5
    float frameGameTime = 0; // game seconds since the last drawn frame
    bool holdSpeed = true;   // set by loading, consumed by the first drawn frame
    bool restoreSpeed = false;
    bool homeViewed = false; // a joined player's view went to its homeworld once the host named its empire
    unsigned nextProfilerRefresh = 0; // device real time, ms
    unsigned nextAutosave = 0;        // device real time, ms
    unsigned frameStartTime = 0;      // device real time of the drawn frame, ms
    unsigned frameCount = 0;
    unsigned idleSleeps = 0; // passes that slept instead of drawing
    // What the step cap held back: game seconds the game clock did not gain (it falls behind its speed by these),
    // and in how many passes.
    double cappedGameTime = 0;
    unsigned cappedSteps = 0;
};

// Runs passes until the device stops, the video driver goes or sessionActive is cleared.
void runFrameLoop(FrameLoopState& state);

// The pacing rules, one pass at a time.
// The frame-rate limit: fMaxFPS (already clamped by the configuration), or 30 in video mode.
float frameRateLimit(float maxFps, bool videoMode);
// Adds dt real seconds: the game clock and the frame game time gain the game step (speed x dt, capped at 0.5, or
// at 1 / limit in video mode), the accumulator gains dt within the same cap; what the cap cut off goes to
// cappedGameTime. Returns the game step.
double advanceFrameClocks(FrameLoopState& state, double dt, double speed, float limit, bool videoMode);
// True when enough real time has gathered for a frame.
bool frameDue(float accumulator, float limit);
// How long an idle pass sleeps: the rest of the frame's time scaled by fSleepLevel, in whole milliseconds, and never
// more than the rest of the frame's time.
unsigned idleSleepMilliseconds(float accumulator, float limit, float sleepLevel);

// Whether an autosave is due at `now`. While a condition fails the save stays due.
struct AutosaveRules {
    float intervalMinutes = 5;
    bool client = false;
    bool hosting = false;
    bool serverAutosave = false;
};
bool autosaveDue(unsigned now, unsigned next, double speed, const AutosaveRules& rules);

struct ProfilerSources;
// What the once-a-second refresh of the profiler windows reads: the main loop's profiler and the processing
// threads' (through the session's universe).
ProfilerSources sessionProfilerSources();
