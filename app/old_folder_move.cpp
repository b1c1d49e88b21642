// Moving an older per-user folder into the per-user root, file by file, never replacing a file.
#include "app/internal/old_folder_move.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool onlyDots(const std::string& name)
{
    return name.find_first_not_of('.') == std::string::npos;
}

// One file-system move; across file systems a copy that is removed once complete.
void moveFile(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec)))
        return; // never replace what the per-user root holds already
    fs::rename(from, to, ec);
    if (ec != std::errc::cross_device_link)
        return;
    ec.clear();
    if (fs::is_symlink(fs::symlink_status(from, ec)))
        fs::copy_symlink(from, to, ec);
    else
        fs::copy_file(from, to, ec);
    if (!ec)
        fs::remove(from, ec);
}

}

std::string applicationDataFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return data;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

void moveDirectoryTree(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (!fs::is_directory(fs::symlink_status(source, ec)))
        return;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, ec)) {
        const std::string name = entry.path().filename().string();
        if (onlyDots(name))
            continue;
        if (entry.symlink_status(ec).type() == fs::file_type::directory)
            moveDirectoryTree(entry.path(), destination / name);
        else
            moveFile(entry.path(), destination / name);
    }
    fs::remove(source, ec); // succeeds only when everything moved
}
