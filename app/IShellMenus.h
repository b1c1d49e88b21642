// What the screen loop asks of the menus.
#pragma once
#include <string>

#include "foundation/upward_link.h"

class IShellMenus {
public:
    virtual ~IShellMenus() = default;
    // Runs the main menu's own frame loop; returns the screen the player chose (3 to quit).
    virtual int runMainMenu(bool firstTime) = 0;
    // Applies the quick-start profile named by processOptions.quickStartName.
    virtual void loadQuickStart() = 0;
    // A new game from the new-game lobby: the lobby's empires made (with their teams and hostilities), the lobby
    // deleted and a network game marked as under way. False, with nothing done, when there is no lobby.
    virtual bool createLobbyEmpires() { return false; }
    // Deletes the new-game lobby when one exists (a joining client's session has begun).
    virtual void deleteLobby() {}
    // In a running game, main thread: the save-game window, and the options window on config.cfg of the per-user
    // folder. Nothing until the menus have them.
    virtual void openSaveGameMenu() {}
    virtual void openOptions() {}
    // Closes an open options window (a session's teardown); its unsaved changes stay in force but not on disk.
    virtual void closeOptions() {}
    // At the main menu: ends the menu loop with the load-game screen and that save (a file name in the saves
    // folder, with its extension). Nothing until the menus have it.
    virtual void queueLoadGame(const std::string& saveName) {}
};

// Installed by the menus library's registration; until then the null default (a menu that quits at once).
extern UpwardLink<IShellMenus> shellMenus;
