// The main menu's ways out.
#include "menus/internal/menu_state.h"

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/process_state.h"
#include "menus/internal/menus_state.h"
#include "menus/lobby/internal/lobby_window.h"

void endMainMenu(int screen)
{
    menusState.menuResult = screen;
    appState.sessionActive = false;
    // Only the new game reads the lobby; every other way out of the menu leaves it behind.
    if (screen != screenNewGame)
        closeLobbyWindow();
}

void queueLoadGame(const std::string& name)
{
    if (!menusState.mainMenuActive)
        return;
    endMainMenu(screenLoadGame);
    processOptions.saveToLoad = name;
}
