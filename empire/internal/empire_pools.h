// The names and colours that new empires draw, from "Game Data/EmpireNames.txt" and "Game Data/EmpireColors.txt".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "empire/empire_pools.h"

// The pools change while empires are set up (main thread) and are not locked.

void clearEmpireNamePool();
// Draws a name and removes it from the pool, so that names do not repeat until the pool is refilled; "---"
// when the pool is empty.
std::wstring pickRandomName();
// A title and a name of the empire's head, such as "Empress Bailey".
std::wstring randomEmperorName();

// loadEmpireColors (empire/empire_pools.h) reads the colours file: each line of four two-digit hexadecimal bytes
// (A R G B, blanks or tabs between them, a double-quoted token allowed) is a colour; the first line's is the
// special empire's, the others fill the pool and the colour list. Lines of another shape are logged and skipped.
// Either list ends with 0xFFFFFFFF when the file gave it nothing.

// Draws a colour and removes it from the pool; an empty pool is loaded again first, so colours repeat only once
// the pool is used up.
uint32_t pickRandomColor();
// Every colour of the file after its first line, in file order; the empire backgrounds are keyed by them.
const std::vector<uint32_t>& getEmpireColorList();
// How many colours are left to draw.
size_t getEmpireColorPoolSize();

// One colour line split into tokens: blanks and tabs separate them; a double quote starts a token that runs to
// the next double quote (or the end), trimmed.
std::vector<std::wstring> splitColorLine(const std::wstring& line);
