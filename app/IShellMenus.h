// What the screen loop asks of the menus.
#pragma once

class IShellMenus {
public:
    virtual ~IShellMenus() = default;
    // Runs the main menu's own frame loop; returns the screen the player chose (3 to quit).
    virtual int runMainMenu(bool firstTime) = 0;
    // Applies the quick-start profile named by quickStartName.
    virtual void loadQuickStart() = 0;
};

// Set by the menus' registration before start-up; until then a menu that quits at once.
extern IShellMenus* shellMenus;
