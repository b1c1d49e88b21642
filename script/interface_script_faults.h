// The first failure of the interface's scripts, kept for the player: a GUI script that did not build, or an entry
// point of a GUI module that raised or could not be prepared. The log has every failure; this keeps the one to show.
#pragma once
#include <string>

// Keeps "section line N: text" unless a failure is already waiting to be shown. Any thread (the loader builds, the
// GUI worker ticks, events run where they are raised).
void noteInterfaceScriptFault(const char* section, int line, const char* text);
// The waiting failure, taken: true and `report` set once per failure. Costs one atomic load when nothing waits, so
// a frame may ask.
bool takeInterfaceScriptFault(std::string& report);
// Forgets a failure not yet shown (the session's end: the next game's interface starts clean).
void forgetInterfaceScriptFault();
