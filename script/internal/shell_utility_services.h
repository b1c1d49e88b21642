// What the script utility functions read from the application shell: the clocks, the game settings, the mouse
// and the modifier keys.
#pragma once
#include <string>

// Starts following the mouse from the event handler's mouse events (start-up, before the shell's own callbacks).
void followShellMouse();

// The session's game clock in seconds; the device timer's real time in milliseconds (0 without a device).
double shellGameTime();
unsigned shellRealTime();
// A game setting; false when there is no such setting.
bool shellGameSetting(const std::wstring& name, float& value);
// The cursor position in pixels, as the last mouse event showed it.
void shellMousePosition(int& x, int& y);
// The live modifier-key flags of the input handling, which scripts read as "shiftKey", "ctrlKey" and "altKey".
bool* shellShiftKey();
bool* shellCtrlKey();
bool* shellAltKey();
