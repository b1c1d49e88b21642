// The quick start's profiles ("Game Data/quickstart.xml").
#pragma once
#include <string>

namespace irr::io {
class IFileSystem;
}
struct ProcessOptions;

// Sets the game setting SEED to `seed`, then applies the first profile of the XML file at `path` whose id is
// options.quickStartName: its settings become game settings, its map becomes options.mapName unless the command
// line gave one. A missing file or profile leaves everything but the seed as it was. Main thread, between sessions.
void applyQuickStartProfile(irr::io::IFileSystem& files, const std::string& path, float seed, ProcessOptions& options);

// The profile file of the active mod when its chain has one, else the base game's. The installed mods are scanned
// first when the active mod is not known yet: the main menu's Tutorial chooses its mod before any session scanned.
std::string quickStartFile();

// The quick start of the current profile (processOptions.quickStartName), seeded from the real time.
void loadQuickStart();
