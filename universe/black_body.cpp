// The colour of a star from its temperature.
#include <algorithm>

#include "universe/object_makers.h"

// Red falls and blue rises with the temperature; white lies between 6400 and 6600 K, and the scale stops at 29800 K.
// A map may ask for any number: below 0 K (or not a number) counts as 0 K, whose channels are all defined.
unsigned getBlackBodyColor(float kelvin)
{
    const float t = kelvin > 0.f ? std::min(kelvin, 29800.f) : 0.f;
    const float e = 1.f - (t - 6400.f) / 23400.f;
    const unsigned red = t < 6400.f ? 255u : unsigned(e * 96.f) + 159u;
    const unsigned green = t < 6600.f ? unsigned(t / 6400.f * 193.f) + 56u : unsigned(e * 58.f) + 191u;
    const unsigned blue = t < 2000.f ? 0u : t >= 6600.f ? 255u : unsigned((t - 2000.f) / 4600.f * 255.f);
    return 0xFF000000u | (std::min(red, 255u) << 16) | (std::min(green, 255u) << 8) | std::min(blue, 255u);
}
