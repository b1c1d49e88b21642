// The console's window: a movable window with the line view, its scroll bar and the input line. Main thread.
#pragma once

namespace irr::gui {
class IGUIEnvironment;
class IGUIElement;
}

// The window's and the input line's element ids in the GUI callback table.
inline constexpr int consoleWindowId = -25;
inline constexpr int consoleInputLineId = -24;

// Builds the hidden window in the program's GUI (nothing without an engine device) and binds its callbacks.
void createConsoleWindow();
// Builds it in that environment; the environment's root owns the elements.
void createConsoleWindowIn(irr::gui::IGUIEnvironment* environment);
// Binds ids -25 and -24 again: every screen that empties the GUI callback table calls it afterwards.
void bindConsoleWindowCallbacks();
// Shows it in front with the input line focused, or hides it.
void toggleConsole();
void hideConsole();
bool consoleVisible();
// When an interface script failed since the last call: logs where (the console shows it as its newest line) and
// opens the console. Main thread, once per frame of a game.
void showInterfaceScriptFault();
// The line view, for tests that draw it; null before the window exists.
irr::gui::IGUIElement* consoleLineView();
// The console window, or null.
irr::gui::IGUIElement* consoleWindowElement();
