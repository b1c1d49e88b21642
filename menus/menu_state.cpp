// The main menu's own program-wide state.
#include "menus/internal/menu_state.h"

#include "app/command_line.h"
#include "app/process_state.h"

bool mainMenuActive = false;
int menuResult = screenQuit;

void endMainMenu(int screen)
{
    menuResult = screen;
    sessionActive = false;
}

void queueLoadGame(const std::string& name)
{
    if (!mainMenuActive)
        return;
    endMainMenu(screenLoadGame);
    processOptions.saveToLoad = name;
}
