// Data discovery: the folder callbacks that collect a session's data files across the mod chain, and the
// resolver of single data paths.
#pragma once
#include <string>
#include <vector>

// What the callbacks found for the script loader and the graphics resources, each list in file-name order (the
// rule data files are the data-file table's, app/data_files.h). Main thread: filled while switchMod runs the
// callbacks; every consumer empties the list it used, since each session registers the callbacks again.
struct DataDiscovery {
    std::vector<std::string> serverScripts, clientScripts, guiScripts;
    std::vector<std::string> shipSetFiles;
    std::vector<std::string> modelFiles, materialFiles, shaderFiles, soundFiles;
    std::vector<std::string> particleFiles;
    std::string specialFxPath; // "Game Data/SpecialFX.txt"; empty when not found
    std::string formulaConstantsPath; // "Game Data/Settings.txt"; empty when not found
    std::string mapName; // the new game's map name (lower case, with ".as"), replaced by its path
};
extern DataDiscovery dataDiscovery;

// Registers one callback per data folder with addFolderCallback, then those of the data-file table's folder rows;
// the "Maps/" one only for a new game, which looks dataDiscovery.mapName up there.
void registerDiscoveryCallbacks(bool newGame);

// The path to open for a data file: the active mod's copy along its chain when it has one, else the base
// game's, with a file name in another letter case found when the exact one does not exist.
std::string resolveDataPath(const std::string& path);
