// What the new-game screens draw from the empire name and colour pools.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The pools change while empires are set up (main thread) and are not locked.

// Refills the name pool from "Game Data/EmpireNames.txt" (the active mod's copy first), one name per line. A
// missing file leaves the pool empty.
void loadEmpireNames();
// A random pool name without removing it, or "---" when the pool is empty.
std::wstring randomEmpireName();
// Reads "Game Data/EmpireColors.txt" into the colour pool and list afresh; never leaves the pool empty.
void loadEmpireColors();
// The colours still in the pool, in ascending order of their 32-bit value.
std::vector<uint32_t> empireColorPool();
// The first colour the file gives the special empire, the look of unowned space (0xFFFFFFFF when none).
uint32_t firstSpecialEmpireColor();
