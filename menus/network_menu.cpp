// What a network game asks of the main menu.
#include "menus/network_menu.h"

#include "app/command_line.h"
#include "menus/internal/menu_state.h"
#include "menus/internal/menus_state.h"

void startJoinedGame()
{
    if (!menusState.mainMenuActive)
        return;
    // The session deletes the lobby once it waits for the galaxy: until then its window shows what starts.
    endMainMenu(screenNewGame);
}
