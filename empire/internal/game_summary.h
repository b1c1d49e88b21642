// The end-of-game summary of every empire, for headless whole games.
#pragma once

// Two lines per valid empire: "Game summary: <name>: planets P, colonised C, technology levels T, ships S, ships
// built B, ships lost L, fleets formed F, computer yes|no", then "Game summary: <name>: team T, Difficulty D,
// Personality P, Cheats C" from its settings (0 for a missing one). The counts come from the empires' statistics;
// colonised, built and lost are kept by the game's own scripts. Main thread, while the empires exist.
void logEmpireSummaries();
