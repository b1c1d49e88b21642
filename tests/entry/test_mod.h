// A mod with the tiny test map in a temporary per-user folder: the active mod while it lives.
#pragma once
#include <filesystem>
#include <string>

#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qvtest {

class TinyMapMod {
public:
    explicit TinyMapMod(const std::string& name)
    {
        gamesFolder = (home.path() / "Documents/My Games").string();
        setUserFolders();
        folder = std::filesystem::path(perUserRoot()) / "Mods" / name;
        std::filesystem::create_directories(folder / "Maps");
        writeFileBytes(folder / "modinfo.txt", "Name: " + name + "\n");
        std::filesystem::copy_file(std::filesystem::path(QV_TEST_MAPS_DIR) / "tiny.as", folder / "Maps/tiny.as");
        activeModName = name;
    }
    ~TinyMapMod() { activeModName = "/"; } // the base game
    TinyMapMod(const TinyMapMod&) = delete;
    TinyMapMod& operator=(const TinyMapMod&) = delete;

    TempHome home;
    std::filesystem::path folder; // the mod's own folder
};

}
