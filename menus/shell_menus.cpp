// The shell's menu service over the main menu and the quick start.
#include "menus/internal/shell_menus.h"

#include "app/IShellMenus.h"
#include "foundation/log.h"
#include "foundation/user_folders.h"
#include "menus/internal/main_menu.h"
#include "menus/internal/menu_state.h"
#include "menus/internal/menus_state.h"
#include "menus/internal/options_window.h"
#include "menus/internal/quick_start.h"
#include "menus/internal/save_game_menu.h"
#include "menus/lobby/internal/lobby_window.h"

namespace {

// Passes the shell's calls on to the free functions of the menus. Several methods share their name
// with the function they call, so the leading `::` is needed: without it the method would call
// itself.
class ShellMenus : public IShellMenus {
public:
    int runMainMenu(bool firstTime) override { return ::runMainMenu(firstTime); }
    void loadQuickStart() override { ::loadQuickStart(); }
    bool createLobbyEmpires() override
    {
        // False tells the caller that there was no lobby to make empires from; nothing has been
        // changed then.
        if (!menusState.lobbyWindow)
            return false;
        ::createLobbyEmpires();
        // Closed only after the empires are made, while the lobby window still exists.
        closeLobbyWindow();
        return true;
    }
    void deleteLobby() override
    {
        if (menusState.lobbyWindow)
            closeLobbyWindow();
    }
    void openSaveGameMenu() override { ::openSaveGameMenu(); }
    void queueLoadGame(const std::string& name) override { ::queueLoadGame(name); }
    // Every call opens a window, so a second one is refused while the first is open.
    void openOptions() override
    {
        // An empty text means the window opened; otherwise it is the reason, which is only logged.
        const std::string refused = openOptionsWindow(perUserRoot() + "config.cfg");
        if (!refused.empty())
            logError("Could not open the options: %s\n", refused.c_str());
    }
    void closeOptions() override { closeOptionsWindow(); }
};

// A static object, so the pointer handed to the shell stays valid while the program runs.
ShellMenus service;

}

void registerMenusWithShell()
{
    shellMenus.install(&service);
}
