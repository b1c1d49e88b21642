// The menus' tests: a null device and a temporary per-user folder.
#pragma once
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_home.h"

namespace menutest {

// The message box of that id anywhere below `under`, or null.
irr::gui::IGUIElement* findMessageBox(irr::gui::IGUIElement* under, int id);

class MenuFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The per-user root ("Documents/My Games/Quorvane").
    std::filesystem::path root() const;
    // A save file at `path` of the given format version, with that description (empire, date).
    static void writeSave(const std::filesystem::path& path, int version, const std::wstring& empire = L"Terra",
                          const std::wstring& date = L"today");
    // A mod folder below the per-user "Mods" with a modinfo.txt naming it.
    void addMod(const std::string& folder, const std::string& name) const;
    // The message box of that id under the GUI root, or null.
    irr::gui::IGUIElement* messageBox(int id) const;

    qvtest::TempHome home;
    irr::IrrlichtDevice* device = nullptr;
};

}
