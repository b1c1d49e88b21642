// The data-folder walker: lists each registered data folder along a mod chain by path (never by changing the
// working folder, which other threads rely on while they open files).
#include "foundation/data_folders.h"

#include <filesystem>
#include <optional>
#include <set>
#include <system_error>

#include "foundation/foundation_state.h"
#include "foundation/paths.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

// The folders to list, top mod first: each mod's path, then "" (the working folder, the install) for the base
// game. A parent that is no registered mod stands for the base game; an empty parent ends the chain without it.
std::vector<std::string> buildModChain(const std::string& name)
{
    std::vector<std::string> chain;
    std::set<const ModInfo*> passed;
    std::string next = name;
    for (;;) {
        const ModInfo* mod = findMod(next);
        if (mod && !passed.insert(mod).second) {
            logModChainLoop(mod->folder);
            chain.push_back("");
            break;
        }
        chain.push_back(mod ? mod->path : "");
        if (!mod || mod->parent.empty())
            break;
        next = mod->parent;
    }
    return chain;
}

// Adds the files of modFolder + folder that the map does not have yet.
void listInto(const std::string& modFolder, const std::string& folder, FolderFiles& files)
{
    const std::optional<std::string> found = findPathNoCase(modFolder, folder);
    if (!found)
        return;
    std::error_code ec;
    for (fs::directory_iterator it(*found, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        const std::string name = it->path().filename().string();
        files.emplace(lowerAscii(name), *found + name);
    }
}

// The same with the folders below, each file named by its path from the folder. Links to folders are not
// followed, so a data folder's link cannot lead the walk round in circles.
void listTreeInto(const std::string& modFolder, const std::string& folder, FolderFiles& files)
{
    const std::optional<std::string> found = findPathNoCase(modFolder, folder);
    if (!found)
        return;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(*found, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError))
            continue;
        const std::string name = it->path().lexically_relative(*found).generic_string();
        files.emplace(lowerAscii(name), *found + name);
    }
}

void runCallbacks()
{
    for (auto& [folder, entry] : foundationState.dataFolders) {
        // By index, each called from a copy: a callback may register more callbacks, which can move the list.
        for (std::size_t i = 0; i < entry.callbacks.size(); ++i) {
            const FolderCallback callback = entry.callbacks[i];
            callback(entry.files);
        }
        for (std::size_t i = 0; i < entry.treeCallbacks.size(); ++i) {
            const FolderCallback callback = entry.treeCallbacks[i];
            callback(entry.tree);
        }
        entry.files.clear();
        entry.tree.clear();
    }
}

}

void addFolderCallback(FolderCallback callback, const std::string& folder, bool subfolders)
{
    std::string key = normalisePath(folder);
    if (key.empty() || key.back() != '/')
        key += '/';
    FolderEntry& entry = foundationState.dataFolders[key];
    (subfolders ? entry.treeCallbacks : entry.callbacks).push_back(std::move(callback));
}

void switchMod(const std::string& name)
{
    for (auto& [folder, entry] : foundationState.dataFolders) {
        entry.files.clear();
        entry.tree.clear();
    }
    const std::vector<std::string> chain = buildModChain(name);
    const ModInfo* top = findMod(name);
    foundationState.activeModPath = top ? top->path : "/";
    for (const std::string& modFolder : chain)
        for (auto& [folder, entry] : foundationState.dataFolders) {
            listInto(modFolder, folder, entry.files);
            if (!entry.treeCallbacks.empty())
                listTreeInto(modFolder, folder, entry.tree);
        }
    runCallbacks();
    if (!top) {
        setUserFolders();
        return;
    }
    const std::string trimmed = withoutTrailingSlashes(top->path);
    setModUserFolders(top->path, trimmed.substr(trimmed.find_last_of('/') + 1));
}

void clearMods()
{
    foundationState.dataFolders.clear();
    foundationState.modRegistry.clear();
}
