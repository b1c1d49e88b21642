// The menus' tests: a null device and a temporary per-user folder.
#include "tests/menus/menu_fixture.h"

#include <cstdio>
#include <fstream>

#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "foundation/save_file.h"
#include "foundation/user_folders.h"
#include "render/render_state.h"

namespace fs = std::filesystem;

namespace menutest {

void MenuFixture::SetUp()
{
    device = irr::createDevice(irr::video::EDT_NULL, {800, 600});
    // A fatal failure here skips the test's body, but TearDown still runs and so must cope with a
    // null device.
    ASSERT_NE(device, nullptr);
    initDeviceGlobals(device);
    // The games folder is set before the folder calls below, so that they work inside the
    // temporary home.
    foundationState.gamesFolder = (home.path() / "Documents/My Games").string();
    foundationState.activeModName.assign(1, '/');
    setUserFolders();
    createUserFolders();
}

void MenuFixture::TearDown()
{
    initDeviceGlobals(nullptr);
    if (device)
        device->drop();
    // The state is global and outlives the fixture, so a mod chosen by one test must not reach the
    // next.
    foundationState.activeModName.assign(1, '/');
}

fs::path MenuFixture::root() const { return fs::path(perUserRoot()); }

void MenuFixture::writeSave(const fs::path& path, int version, const std::wstring& empire, const std::wstring& date)
{
    fs::create_directories(path.parent_path());
    {
        // The inner scope ends the writer before the file is opened again for patching.
        SaveFileWriter out(path.string());
        out.writeDescription(empire, date);
        ASSERT_TRUE(out.commit());
    }
    // The version follows the four magic bytes.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Opening for both reading and writing keeps the contents, so only bytes 4 to 7 change and the
    // description stays as written.
    file.seekp(4);
    const int32_t v = version;
    file.write(reinterpret_cast<const char*>(&v), 4);
}

void MenuFixture::addMod(const std::string& folder, const std::string& name) const
{
    fs::create_directories(root() / "Mods" / folder);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(root() / "Mods" / folder / "modinfo.txt") << "Name: " << name << "\n";
}

// A modal box sits inside the engine's modal screen: the search goes down the whole tree.
irr::gui::IGUIElement* findMessageBox(irr::gui::IGUIElement* under, int id)
{
    // Searches depth first and returns the first match. `under` itself is not tested, only what
    // lies below it.
    for (irr::gui::IGUIElement* child : under->getChildren()) {
        // The type is compared as well, because other elements may carry the same id.
        if (child->getType() == irr::gui::EGUIET_MESSAGE_BOX && child->getID() == id)
            return child;
        if (irr::gui::IGUIElement* found = findMessageBox(child, id))
            return found;
    }
    return nullptr;
}

irr::gui::IGUIElement* MenuFixture::messageBox(int id) const
{
    return findMessageBox(device->getGUIEnvironment()->getRootGUIElement(), id);
}

}
