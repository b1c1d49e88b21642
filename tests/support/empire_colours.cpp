// The empires' colours as the shipped colour file gives them, and a test of whether a screen pixel shows one.
#include "tests/support/empire_colours.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace qvtest {

// Reads the colour rows of a text file and tests whether a pixel is a dimmed or brightened shade
// of one colour.
std::vector<Rgb> empireColours()
{
    std::vector<Rgb> colours;
    std::ifstream file("Game Data/EmpireColors.txt");
    bool first = true;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("//", 0) == 0 || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream bytes(line);
        unsigned a = 0, r = 0, g = 0, b = 0;
        if (!(bytes >> std::hex >> a >> r >> g >> b))
            continue;
        // The first row that parses is left out of the result.
        if (!first)
            colours.push_back({int(r), int(g), int(b)});
        first = false;
    }
    return colours;
}

bool tintedBy(const Rgb& p, const Rgb& c, int tolerance)
{
    const int brightest = std::max({c.r, c.g, c.b});
    const int shown = std::max({p.r, p.g, p.b});
    if (brightest == 0 || shown * 2 < brightest)
        return false;
    // Scales the colour to the pixel's brightness: for colour 200,100,0 and pixel 100,52,0 k is
    // 0.5, the scaled colour is 100,50,0 and the largest difference is 2.
    const double k = double(shown) / brightest;
    return std::abs(p.r - k * c.r) <= tolerance && std::abs(p.g - k * c.g) <= tolerance &&
           std::abs(p.b - k * c.b) <= tolerance;
}

} // namespace qvtest
