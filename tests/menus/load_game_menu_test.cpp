// The load-game window on the null device and a temporary per-user folder.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "app/command_line.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "foundation/mods.h"
#include "menus/internal/load_game_menu.h"
#include "menus/internal/menu_state.h"
#include "menus/internal/menus_state.h"
#include "tests/menus/menu_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs the load-game window against saves written to a temporary folder and reads the outcome from
// shared state: processOptions.saveToLoad holds the queued file name, menusState.menuResult the
// next screen and foundationState.activeModName the mod in use. Clicks and message box answers are
// GUIEvents handed straight to the window's OnEvent. A queued load closes the window and nulls
// menusState.openLoadGameWindow, so a pointer taken earlier must not be used after it.
class LoadGameWindow : public menutest::MenuFixture {
protected:
    // The menu must count as active, since queueLoadGame does nothing otherwise. screenQuit is a
    // starting value that a queued load visibly replaces with screenLoadGame, and the mod name "/"
    // stands for the standard game.
    void SetUp() override
    {
        MenuFixture::SetUp();
        menusState.mainMenuActive = true;
        menusState.menuResult = screenQuit;
        processOptions.saveToLoad.clear();
        processOptions.lastModName.assign(1, '/');
    }
    // The window is closed before the base fixture goes down. This also runs after tests in which
    // a load has already closed it.
    void TearDown() override
    {
        closeLoadGameMenu();
        menusState.mainMenuActive = false;
        processOptions.lastModName.assign(1, '/');
        MenuFixture::TearDown();
    }
    // Selects the row and clicks Load.
    void load(int row)
    {
        // The pointer is fetched on each call and not touched after the click, which may have
        // closed the window.
        LoadGameMenu* menu = menusState.openLoadGameWindow;
        menu->list->setSelected(row);
        menu->OnEvent(GUIEvent{menu->loadButton, nullptr, GEVT_Clicked});
    }
};

// The cases sit on both sides of two boundaries: 11 and 12 give different mods, and 48 is the last
// version here with a mod while 49 has none.
TEST(LegacyMods, EachOldVersionHasItsMod)
{
    const struct {
        int version;
        const char* name;
    } cases[] = {{7, "Legacy 1.0.1.2"},  {11, "Legacy 1.0.1.2"}, {12, "Legacy 1.0.1.4"}, {26, "Legacy 1.0.3.0"},
                 {32, "Legacy 1.0.4.4"}, {40, "Legacy 1.0.7.0"}, {48, "Legacy 1.0.8.2"}, {49, nullptr},
                 {52, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const LegacyMod* mod = legacyModFor(c.version);
        // Null becomes an empty string on both sides, so "no mod" compares equal and no string is
        // built from a null pointer.
        EXPECT_EQ(mod ? std::string(mod->name) : std::string(), c.name ? std::string(c.name) : std::string());
    }
}

TEST_F(LoadGameWindow, RowsKeepTheirFileNamesAndOnlyExactQvsIsListed)
{
    // Both texts contain the " - " that also separates the row's parts. Cutting the row at its
    // last separator would leave "a.qvs - Big - Empire - noon", yet the load must still queue
    // "a.qvs".
    writeSave(root() / "Saves/a.qvs", 52, L"Big - Empire", L"noon - today");
    writeSave(root() / "Saves/b.qvs", 52);
    // Only the letter case differs from a listed save, so the single row below shows that the
    // extension is matched exactly.
    fs::rename(root() / "Saves/b.qvs", root() / "Saves/B.QVS");
    openLoadGameMenu();
    LoadGameMenu* menu = menusState.openLoadGameWindow;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->list->getItemCount(), 1u);
    EXPECT_EQ(std::wstring(menu->list->getListItem(0)), L"a.qvs - Big - Empire - noon - today");
    load(0);
    EXPECT_EQ(menusState.openLoadGameWindow, nullptr) << "a queued load closes the window";
    EXPECT_EQ(processOptions.saveToLoad, "a.qvs");
    EXPECT_EQ(menusState.menuResult, screenLoadGame);
    EXPECT_EQ(foundationState.activeModName, "/");
}

TEST_F(LoadGameWindow, AnOldSaveMovesIntoItsLegacyModOnlyAfterOk)
{
    // Folder and mod name differ on purpose: the save moves by folder, to Mods/Legacy1070, while
    // the active mod is set by name.
    addMod("Legacy1070", "Legacy 1.0.7.0");
    const fs::path save = root() / "Saves/old.qvs";
    writeSave(save, 40);
    openLoadGameMenu();
    load(0);
    ASSERT_NE(messageBox(loadGameMenuId), nullptr) << "an old save asks first";
    EXPECT_TRUE(processOptions.saveToLoad.empty());

    menusState.openLoadGameWindow->OnEvent(GUIEvent{messageBox(loadGameMenuId), nullptr, GEVT_MSGBOX_Cancel});
    EXPECT_TRUE(fs::exists(save)) << "Cancel leaves it";
    ASSERT_NE(menusState.openLoadGameWindow, nullptr);

    // Load is not clicked again: after Cancel the window can still act on the same save.
    menusState.openLoadGameWindow->OnEvent(GUIEvent{messageBox(loadGameMenuId), nullptr, GEVT_MSGBOX_Ok});
    EXPECT_FALSE(fs::exists(save));
    EXPECT_TRUE(fs::exists(root() / "Mods/Legacy1070/Saves/old.qvs"));
    EXPECT_EQ(processOptions.saveToLoad, "old.qvs");
    EXPECT_EQ(foundationState.activeModName, "Legacy 1.0.7.0");
    EXPECT_EQ(menusState.openLoadGameWindow, nullptr);
}

TEST_F(LoadGameWindow, AnOldSaveStaysWhenItsLegacyModIsMissing)
{
    // No mod is added here, so the one that version 40 calls for cannot be found, and Ok leaves
    // the file, the queue and the window as they were.
    const fs::path save = root() / "Saves/old.qvs";
    writeSave(save, 40);
    openLoadGameMenu();
    load(0);
    menusState.openLoadGameWindow->OnEvent(GUIEvent{messageBox(loadGameMenuId), nullptr, GEVT_MSGBOX_Ok});
    EXPECT_TRUE(fs::exists(save));
    EXPECT_TRUE(processOptions.saveToLoad.empty());
    EXPECT_NE(menusState.openLoadGameWindow, nullptr);
}

TEST_F(LoadGameWindow, InAModASaveIsQueuedWithoutAVersionTest)
{
    addMod("Alpha", "Alpha");
    writeSave(root() / "Mods/Alpha/Saves/m.qvs", 40);
    // Set before the window opens, which makes it start in this mod and list the mod's own saves.
    // The same version 40 would bring up the question in the standard game.
    processOptions.lastModName = "Alpha";
    openLoadGameMenu();
    ASSERT_EQ(menusState.openLoadGameWindow->list->getItemCount(), 1u);
    load(0);
    EXPECT_EQ(messageBox(loadGameMenuId), nullptr);
    EXPECT_EQ(processOptions.saveToLoad, "m.qvs");
    EXPECT_EQ(foundationState.activeModName, "Alpha") << "the load keeps its mod";
}

TEST_F(LoadGameWindow, ClosingAfterChoosingAModReturnsToTheStandardGame)
{
    addMod("Alpha", "Alpha");
    writeSave(root() / "Mods/Alpha/Saves/m.qvs", 52);
    openLoadGameMenu();
    LoadGameMenu* menu = menusState.openLoadGameWindow;
    EXPECT_EQ(menu->list->getItemCount(), 0u);
    // The same list now shows mods instead of saves, so the next Load picks a mod and queues
    // nothing.
    menu->OnEvent(GUIEvent{menu->changeModButton, nullptr, GEVT_Clicked});
    int alpha = -1;
    for (irr::u32 row = 0; row < menu->list->getItemCount(); ++row)
        if (std::wstring(menu->list->getListItem(row)) == L"Alpha")
            alpha = int(row);
    // One check covers two failures: -1 means the mod is not listed, and 0 means it took the first
    // row.
    ASSERT_GT(alpha, 0) << "the standard game comes first";
    load(alpha);
    EXPECT_EQ(foundationState.activeModName, "Alpha");
    // The menu pointer is still good here, because choosing a mod keeps the window open.
    EXPECT_EQ(menu->list->getItemCount(), 1u) << "the mod's saves";
    EXPECT_TRUE(menu->OnEvent(GUIEvent{menu->window, nullptr, GEVT_Closed}));
    EXPECT_EQ(menusState.openLoadGameWindow, nullptr);
    EXPECT_EQ(foundationState.activeModName, "/");
}

TEST_F(LoadGameWindow, DeleteRemovesTheSelectedSave)
{
    writeSave(root() / "Saves/a.qvs", 52);
    openLoadGameMenu();
    LoadGameMenu* menu = menusState.openLoadGameWindow;
    // A newly opened window has no row selected, so this click must leave the file alone.
    menu->OnEvent(GUIEvent{menu->deleteButton, nullptr, GEVT_Clicked});
    EXPECT_TRUE(fs::exists(root() / "Saves/a.qvs")) << "nothing selected";
    menu->list->setSelected(0);
    menu->OnEvent(GUIEvent{menu->deleteButton, nullptr, GEVT_Clicked});
    EXPECT_FALSE(fs::exists(root() / "Saves/a.qvs"));
    EXPECT_EQ(menu->list->getItemCount(), 0u);
}

TEST_F(LoadGameWindow, QueueLoadGameActsOnlyInTheMenu)
{
    // Undoes what SetUp switched on; the window is never opened, so the call is tested by itself.
    menusState.mainMenuActive = false;
    queueLoadGame("x.qvs");
    EXPECT_TRUE(processOptions.saveToLoad.empty());
    EXPECT_EQ(menusState.menuResult, screenQuit);
}

}
