// "SpecialFX.txt": which particle systems a destroyed planet and a destroyed star show, and for how long.
#pragma once
#include <string>

struct SpecialEffect {
    std::wstring name;
    float duration; // seconds
};

struct SpecialEffects {
    SpecialEffect planetExplosion{L"planet_explode", 0.f};
    SpecialEffect starExplosion{L"star_explode", 15.f};
};

// Reads the file at `path` (an empty path is a file that was not found). A missing file is reported and changes
// nothing; a bad line is reported and skipped (a duration of 0 or less keeps the one before); the last line of
// each key counts.
void loadSpecialFX(const std::string& path);
