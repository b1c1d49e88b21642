// The per-user folder paths and the documents folder lookup.
#include "foundation/user_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "foundation/foundation_state.h"
#include "foundation/paths.h"
#include "foundation/safe_files.h"

namespace {

std::string getEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder()
{
    std::string home = getEnv("HOME");
    if (home.empty())
        if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
            home = entry->pw_dir;
    return home;
}

// The value of a `XDG_DOCUMENTS_DIR="$HOME/..."` line, with its shell escapes undone; empty when the line is
// another or its value is neither absolute nor below $HOME.
std::string documentsLineValue(const std::string& line, const std::string& home)
{
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
        return "";
    std::string value;
    for (std::size_t i = start + key.size(); i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        value += line[i];
    }
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
        return home + value.substr(5);
    return value.rfind('/', 0) == 0 ? value : "";
}

std::string documentsFromUserDirs(const std::string& home)
{
    // Read through the bounded reader: a named pipe under the name would hold start-up for ever. Anything but a
    // small regular file is ignored, as a missing one is.
    std::string bytes;
    if (readRegularFile(home + "/.config/user-dirs.dirs", 1 << 16, bytes) != FileProblem::none)
        return "";
    std::istringstream file(bytes);
    std::string line, found;
    while (std::getline(file, line))
        if (std::string value = documentsLineValue(line, home); !value.empty())
            found = value; // the shell that reads this file keeps the last assignment
    return found;
}

void setFoldersBelow(const std::string& user)
{
    foundationState.userFolders.user = user;
    foundationState.userFolders.profiles = user + "Profiles/";
    foundationState.userFolders.saves = user + "Saves/";
    foundationState.userFolders.screenshots = user + "Screenshots/";
}

}

std::string findDocumentsFolder()
{
    std::string documents = getEnv("XDG_DOCUMENTS_DIR");
    const std::string home = homeFolder();
    if (documents.empty())
        documents = documentsFromUserDirs(home);
    if (documents.empty())
        documents = home + "/Documents";
    return withoutTrailingSlashes(documents);
}

std::string perUserRoot()
{
    return foundationState.gamesFolder + "/Quorvane/";
}

void setUserFolders()
{
    foundationState.userFolders.root = "./";
    setFoldersBelow(perUserRoot());
}

void setModUserFolders(const std::string& modPath, const std::string& modFolder)
{
    foundationState.userFolders.root = modPath;
    setFoldersBelow(perUserRoot() + "Mods/" + modFolder + "/");
}

void createUserFolders()
{
    for (const std::string* folder :
         {&foundationState.userFolders.user, &foundationState.userFolders.profiles, &foundationState.userFolders.saves, &foundationState.userFolders.screenshots}) {
        std::error_code ec; // a folder that cannot be made shows up when something is written there
        std::filesystem::create_directories(*folder, ec);
    }
}
