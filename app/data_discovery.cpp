// The discovery callbacks, one per data folder, and the data-path resolver.
#include "app/data_discovery.h"

#include "app/data_files.h"
#include "foundation/data_folders.h"
#include "foundation/mods.h"
#include "foundation/paths.h"

DataDiscovery dataDiscovery;

namespace {

// Keys of the file map are lower case already, so the tests compare with lower-case names.
bool endsWith(const std::string& name, const std::string& suffix)
{
    return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void appendEnding(const FolderFiles& files, const char* suffix, std::vector<std::string>& into)
{
    for (const auto& [name, path] : files)
        if (endsWith(name, suffix))
            into.push_back(path);
}

void appendNamed(const FolderFiles& files, const char* fileName, std::vector<std::string>& into)
{
    if (const auto found = files.find(fileName); found != files.end())
        into.push_back(found->second);
}

void takeGameDataFiles(const FolderFiles& files)
{
    for (const auto& [name, path] : files) {
        if (name == "specialfx.txt")
            dataDiscovery.specialFxPath = path;
        else if (name == "settings.txt")
            dataDiscovery.formulaConstantsPath = path;
    }
}

void takeMap(const FolderFiles& files)
{
    if (const auto found = files.find(lowerAscii(dataDiscovery.mapName)); found != files.end())
        dataDiscovery.mapName = found->second;
}

struct Discovery {
    const char* folder;
    FolderCallback callback;
};

// In registration order; "Game Data/scripts/shared/" feeds both script lists.
const Discovery discoveries[] = {
    {"Game Data/", takeGameDataFiles},
    {"Game Data/scripts/server/", [](const FolderFiles& f) { appendEnding(f, ".as", dataDiscovery.serverScripts); }},
    {"Game Data/scripts/client/", [](const FolderFiles& f) { appendEnding(f, ".as", dataDiscovery.clientScripts); }},
    {"Game Data/scripts/shared/", [](const FolderFiles& f) { appendEnding(f, ".as", dataDiscovery.serverScripts); }},
    {"Game Data/scripts/shared/", [](const FolderFiles& f) { appendEnding(f, ".as", dataDiscovery.clientScripts); }},
    {"Game Data/gui/", [](const FolderFiles& f) { appendEnding(f, ".as", dataDiscovery.guiScripts); }},
    {"Game Data/ShipSets/", [](const FolderFiles& f) { appendEnding(f, ".txt", dataDiscovery.shipSetFiles); }},
    {"Models/", [](const FolderFiles& f) { appendNamed(f, "models.txt", dataDiscovery.modelFiles); }},
    {"Models/Auto/", [](const FolderFiles& f) { appendNamed(f, "models.txt", dataDiscovery.modelFiles); }},
    {"Materials/", [](const FolderFiles& f) { appendNamed(f, "materials.txt", dataDiscovery.materialFiles); }},
    {"Materials/", [](const FolderFiles& f) { appendNamed(f, "shaders.txt", dataDiscovery.shaderFiles); }},
    {"Sounds/", [](const FolderFiles& f) { appendNamed(f, "sfx.txt", dataDiscovery.soundFiles); }},
    {"Particles/", [](const FolderFiles& f) { appendEnding(f, ".spr", dataDiscovery.particleFiles); }},
};

}

void registerDiscoveryCallbacks(bool newGame)
{
    for (const Discovery& d : discoveries)
        addFolderCallback(d.callback, d.folder);
    registerDataFileFolders();
    if (newGame)
        addFolderCallback(takeMap, "Maps/");
}

std::string resolveDataPath(const std::string& path)
{
    const ModInfo* mod = findMod(activeModName);
    return resolvePathNoCase(mod ? findFileInModChain(*mod, path) : path);
}
