// Keys of config.cfg, changed on disk.
#include "app/config_update.h"

#include <mutex>

#include "foundation/config_file.h"
#include "foundation/user_folders.h"

namespace {
// Every change funnels into updateConfigFile, which holds this lock from the read through the
// write, so a second caller starts from the first one's result.
std::mutex configLock;
}

bool updateConfigFile(const std::string& path, const std::vector<ConfigChange>& changes)
{
    std::lock_guard hold(configLock);
    ConfigFile file;
    const FileProblem problem = ConfigFile::readPath(path, file);
    // A missing file is no failure: the changes then make a new one. Any other problem returns
    // before the write, which would replace keys that were never read.
    if (problem != FileProblem::none && problem != FileProblem::missing)
        return false;
    for (const ConfigChange& change : changes)
        file.set(change.section, change.key, change.value);
    return file.writePath(path);
}

bool updateConfigValues(const std::vector<ConfigChange>& changes)
{
    return updateConfigFile(perUserRoot() + "config.cfg", changes);
}

bool updateConfigValue(const std::string& section, const std::string& key, const std::string& value)
{
    return updateConfigValues({{section, key, value}});
}
