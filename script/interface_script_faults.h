// The first failure of the interface's scripts in a game, kept for the player: a GUI script that did not build, or
// an entry point of a GUI module that raised or could not be prepared. The log has every failure; the player is
// shown the first, which usually explains the rest, once: a module failing every frame must not nag.
#pragma once
#include <string>

// Keeps "section line N: text" unless a failure of this game was kept already. Any thread (the loader builds, the GUI
// worker ticks, events run where they are raised).
void noteInterfaceScriptFault(const char* section, int line, const char* text);
// The kept failure, taken: true and `report` set at most once a game. Costs one atomic load when nothing waits, so a
// frame may ask.
bool takeInterfaceScriptFault(std::string& report);
// A new game's interface starts clean: its first failure is shown again (the session's end).
void forgetInterfaceScriptFault();
