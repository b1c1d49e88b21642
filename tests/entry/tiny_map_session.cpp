// The in-process game session over the tiny test map.
#include "tests/entry/tiny_map_session.h"

#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "app/process_state.h"
#include "foundation/mods.h"
#include "foundation/user_folders.h"
#include "tests/entry/registered_libraries.h"
#include "tests/support/file_bytes.h"

namespace fs = std::filesystem;

namespace qvtest {

// Sets up the process-wide state a session starts from: user folders, active mod, libraries and
// device. The folders are set before perUserRoot() is asked where the mod goes. Ending undoes only
// the device and the active mod.
void prepareTinyMapSession(const fs::path& home)
{
    gamesFolder = (home / "Documents/My Games").string();
    setUserFolders();
    const fs::path mod = fs::path(perUserRoot()) / "Mods/testmaps";
    fs::create_directories(mod / "Maps");
    writeFileBytes(mod / "modinfo.txt", "Name: Test maps\n");
    fs::copy_file(fs::path(QV_TEST_MAPS_DIR) / "tiny.as", mod / "Maps/tiny.as", fs::copy_options::overwrite_existing);
    activeModName = "testmaps";
    registerLibrariesOnce();
    engineDevice = irr::createDevice(irr::video::EDT_NULL, {640, 480});
    ASSERT_NE(engineDevice, nullptr);
}

void endTinyMapSession()
{
    if (engineDevice)
        engineDevice->drop();
    // Cleared so that a second call has nothing to drop.
    engineDevice = nullptr;
    activeModName.assign(1, '/'); // the base game
}

}
