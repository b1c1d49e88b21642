// The menus' session state in one record: which menu windows are open, the main menu's result and the texts a
// new empire's record starts from.
#pragma once
#include <string>

#include "app/command_line.h"

class LobbyWindow;
class LoadGameMenu;
class SaveGameMenu;
class mp_menu;
struct OptionsWindow;

struct MenusState {
    // True while runMainMenu runs (main thread).
    bool mainMenuActive = false;
    // The screen runMainMenu returns; quit on entry, set by the action that ends the menu.
    int menuResult = screenQuit;

    // The open windows, null when none. Each is made by its opener and deleted by its close (main thread); there
    // is at most one of each.
    LobbyWindow* lobbyWindow = nullptr;
    LoadGameMenu* openLoadGameWindow = nullptr;
    SaveGameMenu* openSaveGameWindow = nullptr;
    OptionsWindow* optionsWindow = nullptr;
    mp_menu* multiplayerMenu = nullptr;
    // Set once a join from the multiplayer menu succeeded, so that deleting the menu keeps the connection for the
    // lobby; each new menu clears it.
    bool keepConnection = false;

    // Texts a lobby's empire record starts from. The lobby replaces the race name, description and history with
    // their translations when it opens. Main thread.
    std::wstring defaultShipSet = L"neumon";
    std::wstring defaultRaceName = L"Riravive";
    std::wstring defaultRaceDescription;
    std::wstring defaultRaceHistory;
};
extern MenusState menusState;
