// The galaxy-wide research figures: the average and highest research level of the empires, and the pip scale, kept
// in empireState.researchLevels (empire/empire_state.h).
#pragma once

// After every empire's update. An empire's level is "RES_START_LEVEL" plus its "ResLevels" stat per loaded
// technology (no technologies: no levels gained); only valid empires with a positive ID count.
void updateResearchLevelStats();
