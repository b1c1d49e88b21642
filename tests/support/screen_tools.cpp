// Helpers of end-to-end tests that look at and act on a private X server's screen.
#include "tests/support/screen_tools.h"

#include <algorithm>
#include <chrono>

#include "tests/support/child_process.h"

namespace qvtest {

int countColour(const XwdImage& image, int left, int top, int right, int bottom, const Rgb& colour)
{
    // The difference is tested in both directions, so against a channel value of 100 the range 93
    // to 107 matches, and 92 and 108 do not.
    auto near = [](int a, int b) { return a - b < 8 && b - a < 8; };
    int count = 0;
    // Clipping here matters because at() gives black outside the image, which would count as a
    // match for a dark colour.
    for (int y = std::max(top, 0); y < bottom && y < image.height(); ++y)
        for (int x = std::max(left, 0); x < right && x < image.width(); ++x) {
            const Rgb pixel = image.at(x, y);
            count += near(pixel.r, colour.r) && near(pixel.g, colour.g) && near(pixel.b, colour.b);
        }
    return count;
}

bool runXTool(const std::vector<std::string>& arguments, const std::string& display)
{
    std::string why;
    const pid_t pid = spawnChild(arguments, mergedEnvironment({{"DISPLAY", display}}), nullptr, why);
    // Testing the pid first means waitForChild is not called for a child that never started.
    return pid > 0 && waitForChild(pid, std::chrono::seconds(30)).exitCode == 0;
}

}
