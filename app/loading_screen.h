// The loading screen that a game session draws while it loads: a background picture, the stage lines so far and a
// rotating tip.
#pragma once
#include <string>
#include <vector>

// Main thread. Prepares the screen when it is fresh (background and tips), appends `text` as a stage line unless
// it is null, and draws one frame. Without text and without lines it draws a black frame.
void showLoadingScreen(const wchar_t* text);
inline void showLoadingScreen(const std::wstring& text) { showLoadingScreen(text.c_str()); }
// Main thread. Shows a locale key's text as a stage line.
void showLoadingStage(const wchar_t* key);

// Main thread. Forgets the background, the stage lines and the tips: the next show starts a fresh screen.
void closeLoadingScreen();

// Any thread. On the main thread the text is shown at once; any other thread (the loader, while it builds
// scripts that report their stages) leaves it for the main thread, which draws nothing but its own frames.
void postLoadingStage(const std::wstring& text);
// Main thread. Shows the stage texts that other threads left, in their order.
void showPostedLoadingStages();

// The stage lines of the current screen, in order (for the tests).
const std::vector<std::wstring>& loadingStageLines();

// The background candidates: the resolved "Images/loading_background.png" when it exists, then the numbered
// variants beside it from 1 up while they exist. Empty when the first is missing.
std::vector<std::string> loadingBackgroundCandidates();

// The next tip: a draw (0..32767) modulo the count, moved on by one when it would repeat the current tip.
int chooseNextTip(int current, int count, int draw);
