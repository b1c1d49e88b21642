// The main menu: the screen every game starts from.
#pragma once

// Runs the menu's own frame loop until a button, a window opened from it or the device ends it; returns the
// next screen (0 quick start, 1 new game, 2 load game, 3 quit, 4 and 5 the editors, 8 the updater). Sets
// sessionActive on entry and empties processOptions.saveToLoad. On a later entry (`firstTime` false) the game
// without a mod becomes active again. Main thread.
int runMainMenu(bool firstTime);

// The element ids of the Quit and Quick start buttons.
inline constexpr int quitGameButtonId = -5495;
inline constexpr int quickStartButtonId = -5500;
inline constexpr int loadGameButtonId = -5497;
inline constexpr int tutorialButtonId = -5499;

// Milliseconds to sleep in a pass that drew nothing: half of what is left of the frame's share (a second at most).
unsigned menuSleepMs(double frameSeconds, double accumulated);
