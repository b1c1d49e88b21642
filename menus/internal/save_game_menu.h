// The save-game window of a running game: the Saves folder's files, a name box and a Save button.
#pragma once
#include <string>

#include "gui/gui_callbacks.h"

namespace irr::gui {
class IGUIButton;
class IGUIEditBox;
class IGUIListBox;
class IGUIWindow;
}

inline constexpr int saveGameMenuId = -999999;

class SaveGameMenu : public GuiCallback {
public:
    // Builds and shows the window, replacing an open one.
    SaveGameMenu();
    ~SaveGameMenu() override;
    // Always false: the window's events are its own.
    bool OnEvent(const GUIEvent& event) override;

    irr::gui::IGUIWindow* window = nullptr;
    irr::gui::IGUIListBox* list = nullptr;
    irr::gui::IGUIEditBox* nameBox = nullptr;
    irr::gui::IGUIButton* saveButton = nullptr;
    std::wstring chosenName; // the listed save a double click picked, until the player confirms
    // The game was running when the window opened: it stands still while the player names the save, and runs on at
    // its old speed when the window goes (unless the player resumed it meanwhile).
    bool pausedGame = false;
};
void openSaveGameMenu();
void closeSaveGameMenu();
