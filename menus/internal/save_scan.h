// The saves behind the main menu's Continue button.
#pragma once
#include <filesystem>
#include <string>

// The newest save found so far. `time` starts at the earliest time, so any save is newer.
struct SaveCandidate {
    std::string name; // file name only
    std::filesystem::file_time_type time = std::filesystem::file_time_type::min();
};

// Looks at the files (not folders) of `folder` whose names end in ".qvs" in any letter case, in listing order.
// A save strictly newer than `best` replaces it; with `stopAtFirst` the first such save ends the scan. True when
// `best` was replaced. A folder that cannot be listed finds nothing.
bool scanSaveFolder(const std::filesystem::path& folder, SaveCandidate& best, bool stopAtFirst);

// True when the per-user "Saves" folder or the "Saves" folder of any folder in the per-user "Mods" holds a save.
bool anySaveExists();
// The newest save of the per-user "Saves" and of the registered mods' "Saves" (equal times keep the first found,
// the base game first). A save in a mod makes that mod active (activeModName); the registry must be filled
// (rescanMods). False when there is none.
bool findNewestSave(SaveCandidate& best);
