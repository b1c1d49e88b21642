// The empires' colours as the shipped colour file gives them, and a test of whether a screen pixel shows one.
#pragma once
#include <vector>

#include "tests/support/xwd_image.h"

namespace qvtest {

// The colours new empires draw from: every colour line of "Game Data/EmpireColors.txt" (read from the working
// folder) after the first, which is space's own.
std::vector<Rgb> empireColours();

// Whether the pixel is `c` drawn at some strength over black space, each channel within `tolerance` of `c` scaled
// to the pixel's brightest channel. Pixels under half the colour's strength are never counted: a gas cloud's glow
// could pass for any colour there.
bool tintedBy(const Rgb& p, const Rgb& c, int tolerance);

} // namespace qvtest
