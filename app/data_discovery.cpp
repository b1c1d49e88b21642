// The discovery callbacks of a session and the data-path resolver.
#include "app/data_discovery.h"

#include "app/data_files.h"
#include "foundation/data_folders.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/paths.h"

// Folder callbacks gather a session's files when the mod switch runs them, while single paths are
// resolved directly on request.
void registerDiscoveryCallbacks(std::string* newGameMap)
{
    registerDataFileFolders();
    if (!newGameMap)
        return;
    addFolderCallback(
        [newGameMap](const FolderFiles& files) {
            // The map's keys are lower case; a name without a match stays unchanged.
            if (const auto found = files.find(lowerAscii(*newGameMap)); found != files.end())
                *newGameMap = found->second;
        },
        "Maps/");
}

std::string resolveDataPath(const std::string& path)
{
    const ModInfo* mod = findMod(foundationState.activeModName);
    // When findMod gives null, the unmodified path still gets the letter-case search.
    return resolvePathNoCase(mod ? findFileInModChain(*mod, path) : path);
}
