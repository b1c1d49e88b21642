// How the lobby chooses an empire's colour from the pool: never one that passes for unowned space, never one that
// another row holds while others are left, and clear of the other rows' colours where the pool allows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// How different two colours look (alpha aside): 0 for equal, about 765 from black to white. Red, green and blue
// are weighted as the eye tells them apart, green most.
double colourDifference(uint32_t a, uint32_t b);
// An empire closer than this to an unowned colour would pass for unowned.
inline constexpr double unownedColourMargin = 150;
// Two empires closer than this are told apart only by a shade.
inline constexpr double empireColourMargin = 120;

// `pool` in ascending order; `taken` the other rows' colours; `unowned` the colours of no empire. Up to 20 draws
// of a pool index (`drawIndex`, below the pool's size): the first colour clear of the unowned and of every taken
// colour wins. Else the untaken colour clear of the unowned that lies furthest from the taken ones (the first in
// pool order on a tie). Else, every such colour being taken, the last draw clear of the unowned stays, and when none
// was, the 20th draw (a pool of unowned colours only). An empty pool gives white.
uint32_t chooseEmpireColour(const std::vector<uint32_t>& pool, const std::vector<uint32_t>& taken,
                            const std::vector<uint32_t>& unowned, const std::function<size_t()>& drawIndex);
