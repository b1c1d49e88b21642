// The saves behind the main menu's Continue button.
#include "menus/internal/save_scan.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/save_file.h"
#include "foundation/user_folders.h"

namespace fs = std::filesystem;

namespace {

// The entries of a folder in name order (the order every scan sees them in); empty when it cannot be listed.
std::vector<fs::directory_entry> listFolder(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    return entries;
}

// The folders of the per-user "Mods", by name.
std::vector<std::string> modFolders()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : listFolder(fs::path(perUserRoot()) / "Mods")) {
        std::error_code ec;
        if (entry.is_directory(ec))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

}

bool scanSaveFolder(const fs::path& folder, SaveCandidate& best, bool stopAtFirst)
{
    bool found = false;
    for (const fs::directory_entry& entry : listFolder(folder)) {
        std::error_code ec;
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) || !endsWithNoCase(name, ".qvs"))
            continue;
        const fs::file_time_type written = entry.last_write_time(ec);
        if (ec || written <= best.time)
            continue;
        best = {name, written};
        found = true;
        if (stopAtFirst)
            return true;
    }
    return found;
}

bool anySaveExists()
{
    const fs::path root = perUserRoot();
    SaveCandidate any;
    if (scanSaveFolder(root / "Saves", any, true))
        return true;
    for (const std::string& mod : modFolders())
        if (scanSaveFolder(root / "Mods" / mod / "Saves", any, true))
            return true;
    return false;
}

bool findNewestSave(SaveCandidate& best)
{
    const fs::path root = perUserRoot();
    bool found = scanSaveFolder(root / "Saves", best, false);
    for (const std::string& mod : modFolders()) {
        // A save can only be loaded in a mod the game knows; one in any other folder is passed over.
        if (!foundationState.modRegistry.count(mod))
            continue;
        if (scanSaveFolder(root / "Mods" / mod / "Saves", best, false)) {
            foundationState.activeModName = mod;
            found = true;
        }
    }
    return found;
}
