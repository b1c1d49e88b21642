// The names of new systems: drawn at random from "Game Data/SystemNames.txt", then generated (A-1, A-2 ...) once
// the file's names are used up. No two systems of one galaxy get the same name.
#pragma once
#include <string>

// Refills the pool from the mod-resolved names file (from the base file when that cannot be read); repeated lines
// count once. Generated names start again at A-1 and no name is in use. A galaxy being made or loaded calls it
// first.
void loadSystemNamePool();
// A name no system of the galaxy has yet: a random one of the pool (which loses it), or when the pool is empty the
// next generated one that is still free. Any thread.
std::wstring takeSystemName();
// A loaded system's name: it leaves the pool and no later system gets it.
void noteSystemNameInUse(const std::wstring& name);
// How many names the pool still holds.
size_t systemNamePoolSize();

// The generated name for counter value n (the counter starts at 27): letters by the base-26 digits of n above the
// last, then "-" and the last digit's value. 27 gives A-1, 52 gives B-0; 677 gives A-1 again, which the pool skips.
std::wstring generatedSystemName(unsigned n);
