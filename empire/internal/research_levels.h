// The galaxy-wide research figures: the average and highest research level of the empires, and the pip scale.
#pragma once

// Main thread: written once per frame by updateResearchLevelStats (on a network client, from the server).
struct ResearchLevels {
    float averageResearchLevel = 0;
    float maxResearchLevel = 0;
    float levelGainCurve = 1.0f; // "LEVEL_GAIN_CURVE"
    float resStartLevel = 0;     // "RES_START_LEVEL"
    float pipScale = 12.0f;      // the larger of "PIP_BASE_SCALE" and that times levelGainCurve ^ maxResearchLevel
};
extern ResearchLevels researchLevels;

// After every empire's update. An empire's level is "RES_START_LEVEL" plus its "ResLevels" stat per loaded
// technology (no technologies: no levels gained); only valid empires with a positive ID count.
void updateResearchLevelStats();
