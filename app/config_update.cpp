// One key of config.cfg, changed on disk.
#include "app/config_update.h"

#include <mutex>

#include "foundation/config_file.h"
#include "foundation/user_folders.h"

namespace {
std::mutex configLock;
}

bool updateConfigValue(const std::string& section, const std::string& key, const std::string& value)
{
    std::lock_guard hold(configLock);
    const std::string path = perUserRoot() + "config.cfg";
    ConfigFile file;
    const FileProblem problem = ConfigFile::readPath(path, file);
    if (problem != FileProblem::none && problem != FileProblem::missing)
        return false;
    file.set(section, key, value);
    return file.writePath(path);
}
