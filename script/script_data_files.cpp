// The script-data folders: the name rule, lookups along the per-user copy and the installed data, listing and
// removal. Paths are built and listed directly: the working folder is never changed, since other threads open
// files relative to it at any time.
#include "script/internal/script_data_files.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/paths.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

const char* const installedFolder = "Game Data/Script Data/";

bool isRegularFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The installed copy along the active mod's chain; the base game's copy is matched without regard to case.
std::optional<std::string> findInstalled(const std::string& relative)
{
    const ModInfo* mod = findMod(foundationState.activeModName);
    const std::string resolved = mod ? findFileInModChain(*mod, relative) : relative;
    if (resolved != relative)
        return resolved;
    std::optional<std::string> found = findPathNoCase("", relative);
    return found && isRegularFile(*found) ? found : std::nullopt;
}

std::optional<std::string> findInFolder(const std::string& folder, const std::string& relative)
{
    std::optional<std::string> found = findPathNoCase(folder, relative);
    return found && isRegularFile(*found) ? found : std::nullopt;
}

// The ".xml" files of a folder (any letter case in the extension), by name.
std::vector<std::string> xmlFilesIn(const std::optional<std::string>& folder)
{
    std::vector<std::string> names;
    if (!folder)
        return names;
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(typeError) && name.size() >= 4 && lowerAscii(name.substr(name.size() - 4)) == ".xml")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The installed folder of a listing: the data root's copy (the active mod's folder), else the base game's.
std::optional<std::string> installedListFolder(const std::string& relative)
{
    const std::string root = foundationState.userFolders.root == "./" ? "" : foundationState.userFolders.root;
    std::optional<std::string> folder = findPathNoCase(root, relative);
    if (!folder && !root.empty())
        folder = findPathNoCase("", relative);
    return folder;
}

}

bool isScriptDataName(std::string_view name)
{
    if (!name.empty() && (name.front() == '/' || name.front() == '\\'))
        return false;
    return name.find_first_of(std::string_view(".:%{}?\0", 7)) == std::string_view::npos;
}

std::string scriptDataWriteFolder(ScriptSide side)
{
    return (side == ScriptSide::server ? foundationState.userFolders.user : foundationState.userFolders.profiles) + "Script Data/";
}

std::optional<std::string> findScriptDataFile(ScriptSide side, std::string_view name)
{
    if (!isScriptDataName(name))
        return std::nullopt;
    const std::string file = normalisePath(name) + ".xml";
    if (std::optional<std::string> own = findInFolder(scriptDataWriteFolder(side), file))
        return own;
    if (side == ScriptSide::client)
        return findScriptDataFile(ScriptSide::server, name);
    return findInstalled(installedFolder + file);
}

std::optional<std::string> prepareScriptDataWrite(ScriptSide side, std::string_view name)
{
    if (!isScriptDataName(name))
        return std::nullopt;
    const std::string folder = scriptDataWriteFolder(side);
    const std::string relative = normalisePath(name);
    std::error_code ec;
    fs::create_directories(folder, ec);
    // One level of subfolder, as a name such as "sub/x" asks for; deeper folders must exist already.
    const std::string subfolder(pathFolder(relative));
    if (!subfolder.empty())
        fs::create_directory(folder + subfolder, ec);
    if (!fs::is_directory(folder + subfolder, ec))
        return std::nullopt;
    return folder + relative + ".xml";
}

std::vector<std::string> listScriptDataFiles(ScriptSide side, std::string_view folder)
{
    std::vector<std::string> listed;
    if (!isScriptDataName(folder))
        return listed;
    const std::string relative = withoutTrailingSlashes(normalisePath(folder));
    const std::string prefix = std::string(folder) + "/";
    std::set<std::string> taken;
    for (const std::string& name : xmlFilesIn(findPathNoCase(scriptDataWriteFolder(side), relative))) {
        taken.insert(lowerAscii(name));
        listed.push_back(prefix + name);
    }
    if (side == ScriptSide::server)
        for (const std::string& name : xmlFilesIn(installedListFolder(installedFolder + relative)))
            if (!taken.count(lowerAscii(name)))
                listed.push_back(prefix + name);
    return listed;
}

bool deleteScriptDataFile(ScriptSide side, std::string_view name)
{
    if (!isScriptDataName(name))
        return false;
    if (std::optional<std::string> own = findInFolder(scriptDataWriteFolder(side), normalisePath(name) + ".xml")) {
        std::error_code ec;
        fs::remove(*own, ec);
    }
    return true;
}
