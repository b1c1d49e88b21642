// The main menu's own 15-bit random numbers (music and planet choice), seeded on every entry.
#pragma once

void seedMenuRandom(unsigned seed);
// 0 to 32767.
int nextMenuRandom();
