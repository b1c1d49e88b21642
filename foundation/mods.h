// The registry of installed mods, read from their modinfo.txt files, and file lookups through a mod's chain.
#pragma once
#include <map>
#include <string>
#include <string_view>

// One installed mod. Main thread only, like everything in this header.
struct ModInfo {
    std::string path;         // the mod's folder, ending in '/' ("Mods/<folder>/" or the per-user copy)
    std::string parent = "/"; // the mod it derives from; "/" is the base game
    std::string folder;       // the folder name, the registry key
    std::wstring name;        // display name; '/' and '\' in it are stored as '|'
    bool startable = true;
    bool derives = true;      // false when modinfo.txt says it derives from nothing
};

// True for the names that mean the base game: empty, ".", "./", ".\", "/" and "\".
bool isBaseGameName(std::string_view name);

// The registry's record for a folder name, created with the defaults when absent.
ModInfo& getModInfo(const std::string& folder);

// Applies the keys of a modinfo.txt file to the record; an unreadable file leaves it as it was.
void loadModInfo(const std::string& filePath, ModInfo& record);

// Registers every mod in `folder` (ending in '/'): each sub-folder, not starting with '.', that holds a
// modinfo.txt. A mod already registered by an earlier scan takes this folder's path and its keys on top.
void scanModsFolder(const std::string& folder);

// Empties the registry and scans the install's "Mods/", then the per-user root's "Mods/".
void rescanMods();

// Null for a base-game name; else the mod of that folder name; else the first mod, in folder-name order, whose
// display name is exactly `name`. Any other name (a path included) finds nothing.
const ModInfo* findMod(const std::string& name);

// True when activeModName is a base-game name or a registered mod.
bool isActiveModKnown();

// The first copy of `relativePath` along the record's chain of parents (letter case ignored within a mod's
// folder); the relative path itself, the base game's file, when no mod has it. A chain that comes back to a mod
// it has passed ends there with a logged error.
std::string findFileInModChain(const ModInfo& record, const std::string& relativePath);

// Logs that a mod's parents lead back to it.
void logModChainLoop(const std::string& folder);
