// Helpers of end-to-end tests that look at and act on a private X server's screen.
#pragma once
#include <string>
#include <vector>

#include "tests/support/xwd_image.h"

namespace qvtest {

// Pixels within 7 of `colour` in each channel inside [left, right) x [top, bottom), clipped to the image.
int countColour(const XwdImage& image, int left, int top, int right, int bottom, const Rgb& colour);

// Runs an X tool (xdotool) on the display to its end (30 s at most); true when it exited with 0.
bool runXTool(const std::vector<std::string>& arguments, const std::string& display);

}
