// The foundation's session state in one record: the user's folders, the data folders, the mods, the main loop's
// profiler sections and whether locking is off.
#pragma once
#include <map>
#include <string>

#include "foundation/data_folders.h"
#include "foundation/mods.h"
#include "foundation/profiler.h"
#include "foundation/user_folders.h"

struct FoundationState {
    // Main thread: setUserFolders and setModUserFolders (switchMod) set them between sessions; never reset, a mod
    // switch sets them anew.
    UserFolders userFolders;
    // The user's documents folder + "/My Games" (no trailing '/'). Main thread: start-up sets it before any user
    // folder is used; never reset.
    std::string gamesFolder;
    // By data folder name, each ending in '/' ("Game Data/scripts/server/"). Main thread: addFolderCallback at
    // registration, switchMod fills the listings; clearMods empties it.
    std::map<std::string, FolderEntry> dataFolders;
    // The folder of the mod at the top of the last chain built ("/" for the base game; empty before). Main thread:
    // switchMod; never reset.
    std::string activeModPath;
    // Installed mods by folder name, compared exactly. Main thread: scanModsFolder and rescanMods fill it;
    // clearMods empties it.
    std::map<std::string, ModInfo> modRegistry;
    // The mod the next session uses; "/" is the base game. Main thread: the command line, the menus and a joining
    // client set it between sessions; never reset.
    std::string activeModName = "/";
    // The main loop's section numbers. Main thread: registerMainLoopSections at start-up, before the per-frame
    // workers start, which then only read them; never reset.
    MainLoopSections mainLoopSections;
    // While set, every system and object lock operation does nothing and every try succeeds. Main thread: the
    // command line or configuration at start-up before any thread starts, and the options page between
    // sessions; never reset.
    bool singleThreaded = false;
};
extern FoundationState foundationState;
