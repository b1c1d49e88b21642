// The main menu's ways out.
#pragma once
#include <string>

// Ends the menu with the load of `name` (a file name in the per-user Saves folder) when the menu runs; does
// nothing otherwise (a game's console). Main thread.
void queueLoadGame(const std::string& name);
// Ends the menu with `screen` (the buttons' common step).
void endMainMenu(int screen);
