// The empire library's answers to what universe objects ask of empires.
#pragma once

// Installs them in the universe (start-up, before any galaxy exists). `blockadeRatio` is the session's setting:
// 0 when "GAME_BLOCKADES" is 0, else "GAME_BLOCKADE_RATIO" (2.0 when missing).
void installUniverseEmpireLink();
void setBlockadeRatio(float ratio);
