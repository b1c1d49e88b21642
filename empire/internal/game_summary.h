// The end-of-game summary of every empire, for headless whole games.
#pragma once

// One line per valid empire: "Game summary: <name>: planets P, colonised C, technology levels T, ships S, ships
// built B, ships lost L, computer yes|no". The counts come from the empires' statistics; colonised, built and lost
// are kept by the game's own scripts. Main thread, while the empires exist.
void logEmpireSummaries();
