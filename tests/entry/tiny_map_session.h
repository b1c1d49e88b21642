// A whole game session in this process on the null device, with the tiny test map from a mod of its own.
#pragma once
#include <filesystem>

namespace qvtest {

// Points the user folders into `home`, installs the mod "testmaps" with "Maps/tiny.as" and makes it the active
// mod, registers the program's libraries (once) and creates the null device. Then `runGameSession("tiny")` runs.
void prepareTinyMapSession(const std::filesystem::path& home);
// Drops the device and goes back to the base game.
void endTinyMapSession();

}
