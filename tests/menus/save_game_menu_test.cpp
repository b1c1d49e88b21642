// The save-game window on the null device and a temporary per-user folder.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <fstream>

#include "app/game_speed.h"
#include "app/gui_event_type.h"
#include "app/save_game.h"
#include "foundation/save_file.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/save_game_menu.h"
#include "tests/menus/menu_fixture.h"

namespace {

// Opens the save window through its own calls, sends it hand-built GUI events and checks what
// follows in the list, the name box, the message box and the game speed. The tests reach the
// window through menusState.openSaveGameWindow, which opening sets and closing is expected to
// clear.
class SaveGameWindow : public menutest::MenuFixture {
protected:
    void TearDown() override
    {
        // Runs before the fixture's own teardown, so a test that ends early or leaves the window
        // open does not carry it further. Tests that have already closed the window come through
        // here too, so closing must also work with none open.
        closeSaveGameMenu();
        MenuFixture::TearDown();
    }
};

TEST_F(SaveGameWindow, ListsEveryFileAndAsksBeforeOverwriting)
{
    // Both files are there before the window opens. Neither extension is filtered out, and
    // notes.txt is expected in row 0 although x.qvs was written first.
    std::ofstream(root() / "Saves/x.qvs") << "x";
    std::ofstream(root() / "Saves/notes.txt") << "n";
    openSaveGameMenu();
    SaveGameMenu* menu = menusState.openSaveGameWindow;
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->list->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(menu->list->getListItem(0)), L"notes.txt");

    EXPECT_FALSE(menu->OnEvent(GUIEvent{menu->saveButton, nullptr, GEVT_Clicked}));
    EXPECT_EQ(menusState.openSaveGameWindow, menu) << "an empty name does nothing";

    // Row 1 is x.qvs. Selecting it in code sends no event, so the change is passed to the window
    // by hand.
    menu->list->setSelected(1);
    menu->OnEvent(GUIEvent{menu->list, nullptr, GEVT_Listbox_Changed});
    EXPECT_EQ(std::wstring(menu->nameBox->getText()), L"x.qvs");
    menu->OnEvent(GUIEvent{menu->list, nullptr, GEVT_Listbox_Selected_Again});
    irr::gui::IGUIElement* box = messageBox(saveGameMenuId);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::wstring(box->getText()), L"Overwrite Save?");
    // The box's own text is its caption; the question sits in a child element, searched for by
    // text so that the order of the children does not matter.
    bool asked = false;
    for (irr::gui::IGUIElement* child : box->getChildren())
        asked |= std::wstring(child->getText()) == L"Overwrite save game \"x.qvs\"?";
    EXPECT_TRUE(asked);
    EXPECT_EQ(menu->chosenName, L"x.qvs");
    // The listed name saves over x: the writer drops the extension it adds again.
    EXPECT_EQ(SaveFileWriter(savePathFor("x.qvs")).finalPath(), SaveFileWriter(savePathFor("x")).finalPath());
}

// The game stands still while the save window is open and runs on at its old speed when it goes, however it goes; a
// game paused before stays paused, and one the player resumed meanwhile keeps the speed the player chose.
TEST_F(SaveGameWindow, TheGameStandsStillWhileTheWindowIsOpen)
{
    enum class Close { byCall, byCloseButton, resumedFirst, reopened };
    const struct {
        const char* name;
        bool pausedBefore;
        Close close;
        double whileOpen, after;
    } cases[] = {
        {"closed", false, Close::byCall, 0, 2},
        {"closed by its button", false, Close::byCloseButton, 0, 2},
        {"paused before", true, Close::byCall, 0, 0},
        {"resumed while open", false, Close::resumedFirst, 4, 4},
        {"opened again", false, Close::reopened, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setGameSpeed(2);
        if (c.pausedBefore)
            setGamePaused(true);
        openSaveGameMenu();
        SaveGameMenu* menu = menusState.openSaveGameWindow;
        ASSERT_NE(menu, nullptr);
        if (c.close == Close::resumedFirst) {
            setGamePaused(false);
            setGameSpeed(4);
        }
        // The second opening finds the speed already at 0. Taking that for a pause by the player
        // would leave 0 after closing, where 2 is expected.
        if (c.close == Close::reopened) {
            openSaveGameMenu();
            menu = menusState.openSaveGameWindow;
        }
        EXPECT_EQ(gameSpeed(), c.whileOpen);
        if (c.close == Close::byCloseButton)
            menu->OnEvent(GUIEvent{menu->window, nullptr, GEVT_Closed});
        else
            closeSaveGameMenu();
        EXPECT_EQ(menusState.openSaveGameWindow, nullptr);
        EXPECT_EQ(gameSpeed(), c.after);
        // Lifts the pause that the "paused before" case leaves, so that the next case starts
        // running.
        setGamePaused(false);
    }
    setGameSpeed(1);
}

TEST_F(SaveGameWindow, OpeningAgainReplacesTheWindow)
{
    openSaveGameMenu();
    openSaveGameMenu();
    EXPECT_NE(menusState.openSaveGameWindow, nullptr);
    irr::gui::IGUIElement* root = device->getGUIEnvironment()->getRootGUIElement();
    int windows = 0;
    // Each match adds 1. The pointer alone would not show an old window still attached to the
    // root.
    for (irr::gui::IGUIElement* child : root->getChildren())
        windows += child->getID() == saveGameMenuId;
    EXPECT_EQ(windows, 1);
    closeSaveGameMenu();
    EXPECT_EQ(menusState.openSaveGameWindow, nullptr);
}

}
