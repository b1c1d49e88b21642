// Synthetic input for end-to-end tests: xdotool on a test's own X display.
#pragma once
#include <string>
#include <vector>

namespace qvtest {

// Runs xdotool with the arguments on the display; true when it ended with 0 within 30 seconds.
bool runXdotool(const std::vector<std::string>& arguments, const std::string& display);
// xdotool on the game's window: the arguments follow a search that names it, so "%1" stands for the window.
bool onGameWindow(const std::vector<std::string>& arguments, const std::string& display);

}
