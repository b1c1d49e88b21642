// The lobby's choice of an empire colour: random among the colours that stand apart, the furthest one when the
// draws keep missing.
#include "menus/lobby/internal/empire_colour_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr int mostDraws = 20;

double channel(uint32_t colour, int shift) { return double((colour >> shift) & 0xFF); }

// The smallest difference from the colour to any of the others; infinite when there are none.
double nearest(uint32_t colour, const std::vector<uint32_t>& others)
{
    double least = std::numeric_limits<double>::infinity();
    for (const uint32_t other : others)
        least = std::min(least, colourDifference(colour, other));
    return least;
}

bool passesForUnowned(uint32_t colour, const std::vector<uint32_t>& unowned)
{
    return nearest(colour, unowned) < unownedColourMargin;
}

bool isTaken(uint32_t colour, const std::vector<uint32_t>& taken)
{
    return std::find(taken.begin(), taken.end(), colour) != taken.end();
}

// The untaken, owned-looking colour furthest from the taken ones, or false when every such colour is taken.
bool furthestFree(const std::vector<uint32_t>& pool, const std::vector<uint32_t>& taken,
                  const std::vector<uint32_t>& unowned, uint32_t& chosen)
{
    double best = -1;
    for (const uint32_t colour : pool) {
        if (isTaken(colour, taken) || passesForUnowned(colour, unowned))
            continue;
        const double distance = nearest(colour, taken);
        if (distance > best) {
            best = distance;
            chosen = colour;
        }
    }
    return best >= 0;
}

} // namespace

double colourDifference(uint32_t a, uint32_t b)
{
    const double meanRed = (channel(a, 16) + channel(b, 16)) / 2;
    const double red = channel(a, 16) - channel(b, 16);
    const double green = channel(a, 8) - channel(b, 8);
    const double blue = channel(a, 0) - channel(b, 0);
    return std::sqrt((2 + meanRed / 256) * red * red + 4 * green * green + (2 + (255 - meanRed) / 256) * blue * blue);
}

uint32_t chooseEmpireColour(const std::vector<uint32_t>& pool, const std::vector<uint32_t>& taken,
                            const std::vector<uint32_t>& unowned, const std::function<size_t()>& drawIndex)
{
    if (pool.empty())
        return 0xFFFFFFFF;
    uint32_t drawn = 0;
    std::optional<uint32_t> lastUsable; // a colour drawn that looks owned, though taken
    for (int draw = 0; draw < mostDraws; ++draw) {
        drawn = pool[drawIndex() % pool.size()];
        if (passesForUnowned(drawn, unowned))
            continue;
        if (nearest(drawn, taken) >= empireColourMargin)
            return drawn;
        lastUsable = drawn;
    }
    uint32_t chosen = drawn;
    if (furthestFree(pool, taken, unowned, chosen))
        return chosen;
    return lastUsable.value_or(drawn);
}
