// The empires of the game in registration order, the special empire and the placeholder, and their lookups.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class empire;

// At most this many empires are listed (one mask bit each), the special empire included.
constexpr int maxEmpires = 32;
// The ID of the special empire that owns space itself.
constexpr unsigned char specialEmpireID = 255;
// The ID of the placeholder, which also stands for "no empire" on the wire.
constexpr unsigned char noEmpireID = 0x83;

// The list changes only while a game is set up or torn down (and when a network game receives an empire); any
// thread may read it: an empire, once listed, stays at its index until clearEmpires.
int getEmpireCount();
// The empire at that index; null past the end.
empire* getEmpire(int index);
// The first listed empire whose ID is the low byte of `id`, else the session's spectator empire when the ID is
// its own, else the placeholder. Never null.
empire* getEmpireByID(int id);
// The first listed empire named exactly `name`, else the placeholder. Never null.
empire* findEmpireByName(const std::wstring& name);
// The placeholder "INVALID": not valid, never listed, lives as long as the program.
empire* invalidEmpire();
// Whether the empire is one of this game's list (the placeholder, shared by every failed lookup, is not).
bool isListedEmpire(const empire* e);

// Appends the empire unless the list is full or an empire with its ID is listed (false: the caller still owns
// it). It first makes its relation records about the listed empires. With `runHook`, the empire is the active
// empire while "registerEmpireData" of "empire_ai" runs for it. Main thread.
bool registerEmpire(empire* e, bool runHook);
// A new empire, not listed yet, with the next ID and mask bit of its own (it sees and has met itself and the
// special empires); null when every mask bit is given out. List it with registerEmpire, or hand it back with
// discardEmpire, which returns its mask bit when no later empire took one.
empire* newEmpire();
void discardEmpire(empire* e);
// A new empire with that ID, its own mask bit and the special empires met, registered with its hook; null when
// the list is full or the ID is taken (nothing is drawn or kept then).
empire* addEmpire(int id);
// The special empire "#NM_Space" (ID 255, not valid, meets everyone), then "registerSpecialEmpires" of
// "empire_ai", then fresh name and colour pools; the next empire ID restarts at 1. Once per game, first.
void createSpecialEmpires();
// Deletes every listed empire and the spectator empire, and forgets the active and player empires, the name pool,
// the cached script hooks and the mask bits given out. Main thread, with nothing simulating.
void clearEmpires();

// The empire scripts act for, and the local player's empire; null until a game sets them.
empire* getActiveEmpire();
void setActiveEmpire(empire* e);
empire* getPlayerEmpire();
void setPlayerEmpire(empire* e);

// The next empire ID the constructor draws (it wraps at 256).
unsigned char takeNextEmpireID();
// Hands out the next mask bit (an empire of an old save, which stored none). Main thread.
uint32_t takeNextMaskBit();
// The mask bits of the special empires, which every new empire has met.
uint32_t getSpecialEmpireMask();

// Every colour of "Game Data/EmpireColors.txt" after its first line, in file order, read afresh (the pools are
// untouched); the empire backgrounds are keyed by them. Any thread.
std::vector<uint32_t> empirePoolColorsInFileOrder();
