// The main menu's own 15-bit random numbers.
#include "menus/internal/menu_random.h"

namespace {
unsigned state = 1;
}

void seedMenuRandom(unsigned seed) { state = seed; }

int nextMenuRandom()
{
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
}
