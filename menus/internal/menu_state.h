// The main menu's own program-wide state.
#pragma once
#include <string>

// True while runMainMenu runs (main thread).
extern bool mainMenuActive;
// The screen runMainMenu returns; 3 (quit) on entry, set by the action that ends the menu.
extern int menuResult;

// Ends the menu with the load of `name` (a file name in the per-user Saves folder) when the menu runs; does
// nothing otherwise (a game's console). Main thread.
void queueLoadGame(const std::string& name);
// Ends the menu with `screen` (the buttons' common step).
void endMainMenu(int screen);
