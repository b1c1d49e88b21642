// The mod registry: scanning the Mods folders, reading modinfo.txt, finding mods and files along their chains.
#include "foundation/mods.h"

#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "foundation/foundation_state.h"
#include "foundation/paths.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

// A modinfo.txt holds a few short lines; a larger file is refused as unreadable rather than read into memory.
constexpr std::size_t modInfoReadLimit = 64 * 1024;

// Keys must match exactly, letter case included, and unknown ones are passed over; "Derive from"
// and "Startable" compare their values in lower case.
void applyModInfoKey(ModInfo& record, const std::string& key, const std::string& value)
{
    if (key == "Name") {
        record.name = unquote(toWide(value));
        for (wchar_t& c : record.name)
            if (c == L'/' || c == L'\\')
                c = L'|';
    } else if (key == "Derive from") {
        const std::string lower = lowerAscii(value);
        // Empty or "none" ends the chain at this mod. "base" changes nothing in the record, and
        // another value names the parent in its original case.
        if (lower.empty() || lower == "none") {
            record.derives = false;
            record.parent = value;
        } else if (lower != "base") {
            record.parent = value;
        }
    } else if (key == "Startable") {
        record.startable = lowerAscii(value) == "true";
    }
}

}

bool isBaseGameName(std::string_view name)
{
    return name.empty() || name == "." || name == "./" || name == ".\\" || name == "/" || name == "\\";
}

// Adds an empty record when the folder is unknown; use findMod to look without adding.
ModInfo& getModInfo(const std::string& folder)
{
    return foundationState.modRegistry[folder];
}

void loadModInfo(const std::string& filePath, ModInfo& record)
{
    std::vector<std::string> lines;
    if (!readTextLines(filePath, lines, modInfoReadLimit)) {
        // logPrint alone would print even at level 3, so this test gives the line the error level.
        if (currentLogLevel() <= 2)
            logPrint("Failed to load mod info file: Bad File \"%s\"\n", filePath.c_str());
        return;
    }
    for (const std::string& line : lines) {
        std::string key, value;
        if (splitKeyValue(line, key, value))
            applyModInfoKey(record, key, value);
    }
}

void scanModsFolder(const std::string& folder)
{
    // A missing folder sets `ec` and the loop never starts; a failed increment ends the scan.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Kept apart from `ec`, so an entry whose type cannot be read is skipped without ending
        // the scan.
        std::error_code typeError;
        if (name.empty() || name.front() == '.' || !it->is_directory(typeError))
            continue;
        const std::optional<std::string> info = findPathNoCase(folder + name + "/", "modinfo.txt");
        if (!info)
            continue;
        // A folder name present under both roots shares one record: the later scan replaces its
        // path, and keys its modinfo.txt lacks keep their earlier values.
        ModInfo& record = getModInfo(name);
        record.folder = name;
        record.path = folder + name + "/";
        loadModInfo(*info, record);
    }
}

void rescanMods()
{
    // Ends the life of every record, so pointers from findMod and references from getModInfo must
    // not be kept across a rescan.
    foundationState.modRegistry.clear();
    scanModsFolder("Mods/");
    scanModsFolder(perUserRoot() + "Mods/");
}

const ModInfo* findMod(const std::string& name)
{
    if (isBaseGameName(name))
        return nullptr;
    // The folder name wins over a display name; the slower walk over display names runs only when
    // no folder matches.
    if (auto it = foundationState.modRegistry.find(name); it != foundationState.modRegistry.end())
        return &it->second;
    const std::wstring wide = toWide(name);
    for (const auto& [folder, record] : foundationState.modRegistry)
        if (record.name == wide)
            return &record;
    return nullptr;
}

bool isActiveModKnown()
{
    return isBaseGameName(foundationState.activeModName) || findMod(foundationState.activeModName);
}

void logModChainLoop(const std::string& folder)
{
    logError("Mod '%s' derives from itself through its parents: its chain ends with the base game\n",
             folder.c_str());
}

std::string findFileInModChain(const ModInfo& record, const std::string& relativePath)
{
    const std::string wanted = normalisePath(relativePath);
    std::set<std::string> passed;
    for (const ModInfo* mod = &record; mod; mod = findMod(mod->parent)) {
        // Stops a circular chain: with A deriving from B and B from A, the second visit to A fails
        // to insert and is logged.
        if (!passed.insert(mod->folder).second) {
            logModChainLoop(mod->folder);
            break;
        }
        // The nearest mod wins, so a mod's own file hides its parents' files.
        if (std::optional<std::string> found = findPathNoCase(mod->path, wanted))
            return *found;
        // Tested after the mod's own folder was searched, so a mod that derives from nothing still
        // supplies its files.
        if (!mod->derives)
            break;
    }
    // The path comes back as given, not normalised, and without a check that such a file exists.
    return relativePath;
}
