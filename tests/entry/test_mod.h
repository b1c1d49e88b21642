// A mod with the tiny test map in a temporary per-user folder: the active mod while it lives.
#pragma once
#include <filesystem>
#include <string>

#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qvtest {

class TinyMapMod {
public:
    explicit TinyMapMod(const std::string& name)
    {
        foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
        setUserFolders();
        folder = std::filesystem::path(perUserRoot()) / "Mods" / name;
        std::filesystem::create_directories(folder / "Maps");
        writeFileBytes(folder / "modinfo.txt", "Name: " + name + "\n");
        std::filesystem::copy_file(std::filesystem::path(QV_TEST_MAPS_DIR) / "tiny.as", folder / "Maps/tiny.as");
        foundationState.activeModName = name;
    }
    ~TinyMapMod() { foundationState.activeModName = "/"; } // the base game
    TinyMapMod(const TinyMapMod&) = delete;
    TinyMapMod& operator=(const TinyMapMod&) = delete;

    TempHome home;
    std::filesystem::path folder; // the mod's own folder
};

}
