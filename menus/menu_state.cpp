// The main menu's own program-wide state.
#include "menus/internal/menu_state.h"

#include "app/app_state.h"
#include "app/command_line.h"
#include "app/process_state.h"
#include "menus/lobby/internal/lobby_window.h"

bool mainMenuActive = false;
int menuResult = screenQuit;

void endMainMenu(int screen)
{
    menuResult = screen;
    appState.sessionActive = false;
    // Only the new game reads the lobby; every other way out of the menu leaves it behind.
    if (screen != screenNewGame)
        closeLobbyWindow();
}

void queueLoadGame(const std::string& name)
{
    if (!mainMenuActive)
        return;
    endMainMenu(screenLoadGame);
    processOptions.saveToLoad = name;
}
