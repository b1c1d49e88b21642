// Data discovery: the folder callbacks that find a session's data files across the mod chain, and the resolver of
// single data paths.
#pragma once
#include <string>

// Registers the folder callbacks of the data-file table's folder rows (app/data_files.h: each library declares its
// own files there). For a new game `newGameMap` is the map's name (lower case, with ".as"), which the mod switch
// replaces by its path when "Maps/" holds it; it must outlive the switch. Null: a loaded game looks for no map.
void registerDiscoveryCallbacks(std::string* newGameMap);

// The path to open for a data file: the active mod's copy along its chain when it has one, else the base
// game's, with a file name in another letter case found when the exact one does not exist.
std::string resolveDataPath(const std::string& path);
