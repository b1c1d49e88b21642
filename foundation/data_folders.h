// The data-folder walker: callbacks per data folder, run over the active mod's chain when the mod is switched.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

// A folder's files merged over the mod chain: lower-cased file name -> the path to open (the first mod of the
// chain that has the file wins; the base game's files come last). Listed with its subfolders, a file below the
// folder has its lower-cased path from the folder as its name ("ships/sfx.txt").
using FolderFiles = std::map<std::string, std::string>;

// Receives the merged listing of the folder it was registered for. It may carry what it fills (the data-file table
// registers one per row, holding the row's index).
using FolderCallback = std::function<void(const FolderFiles& files)>;

struct FolderEntry {
    std::vector<FolderCallback> callbacks; // in registration order; the same function may come twice
    FolderFiles files;                     // filled only while switchMod runs the callbacks
    // Callbacks that want the folders below it too, run after `callbacks` with `tree` (filled likewise).
    std::vector<FolderCallback> treeCallbacks;
    FolderFiles tree;
};

// Registers a callback for a data folder ('/' is appended when the name ends in neither '/' nor '\'). With
// `subfolders` it gets the files of every folder below it as well.
void addFolderCallback(FolderCallback callback, const std::string& folder, bool subfolders = false);

// Makes `name` the active mod's chain: lists every data folder along the chain, hands each folder's callbacks
// its merged listing, and points the user folders at the mod's own (the base game's for a base-game name or a
// name that is no registered mod). The folders are not created here.
void switchMod(const std::string& name);

// Empties the data folders (with their callbacks) and the mod registry.
void clearMods();
