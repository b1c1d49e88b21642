// Construction items as this library makes them: costs taken from a design's subsystems, an item read back from
// its record, and the ship limit that the ship items obey. The item class itself is the universe's.
#pragma once
#include "universe/constructible.h"

class SaveFileReader;
class subSystem;

// Adds every cost of the instance, times `times`, to the item's costs.
void addCostsOf(constructible& item, const subSystem& instance, float times);

// One item read back, or null for one that loads as nothing. SaveFileError 4 on a short read, 5 for a design or
// resource the file names and the game does not have.
constructible* loadConstructible(SaveFileReader& in);

// The most ships an empire may have (0: no limit), from the game's "LIMIT_SHIPS".
int shipLimit();
