// The empire library's session state in one record: whether achievements may be awarded, the positions of the
// achievements the universe awards by itself, and the galaxy-wide research figures.
#pragma once
#include <atomic>
#include <cstdint>

// The galaxy-wide research figures: the average and highest research level of the empires, and the pip scale.
struct ResearchLevels {
    float averageResearchLevel = 0;
    float maxResearchLevel = 0;
    float levelGainCurve = 1.0f; // "LEVEL_GAIN_CURVE"
    float resStartLevel = 0;     // "RES_START_LEVEL"
    float pipScale = 12.0f;      // the larger of "PIP_BASE_SCALE" and that times levelGainCurve ^ maxResearchLevel
};

struct EmpireState {
    // Whether this game may award achievements: true at start; each session sets it once the progress is read
    // (false for a network game). Scripts of both engines read and write it; they bind its address.
    bool canAchieve = true;
    // The positions of the achievements the universe awards by itself; -1 until a definition with that id
    // ("DEST_STAR", "CARRIER_PARADOX", "PLANETENGINE") is loaded by loadAchievements (a session's start, while no
    // game thread runs). A reload keeps a position whose id went away.
    std::atomic<int32_t> destStarAchievement{-1};
    std::atomic<int32_t> carrierParadoxAchievement{-1};
    std::atomic<int32_t> planetEngineAchievement{-1};
    // Main thread: written once per frame by updateResearchLevelStats (on a network client, from the server).
    ResearchLevels researchLevels;
};
extern EmpireState empireState;
