// The per-thread MT19937 generator and the draws built on it: no lock, each thread draws from its own.
#pragma once
#include <cstdint>
#include <random>

// std::mt19937 is exactly the published 32-bit MT19937 (seeding multiplier 1812433253, twist 397/0x9908B0DF).
void mtSeed(std::mt19937& generator, std::uint32_t seed);
std::uint32_t mtNext(std::mt19937& generator);
// Uniform in [0, max]: masked draws, repeated while above max.
std::uint32_t mtRandomMax(std::mt19937& generator, std::uint32_t max);

// The seed of every generator made from now on (0 at program start). A game session sets its SEED here.
void setGlobalRandomSeed(std::uint32_t seed);
std::uint32_t globalRandomSeed();

// The calling thread's generator, made with the global seed when the thread has none; an existing one is kept.
std::mt19937& threadRandom();
// Deletes the calling thread's generator (run when its thread data is freed).
void freeThreadRandom();
// Registers the pair above as per-thread set-up and release callbacks, once per process; threads whose data is
// set up afterwards get their generator at once.
void registerThreadRandom();

// While it lives, the calling thread draws from `generator` instead of its own (a step that one thread runs on
// behalf of another keeps that step's draws apart from the thread's).
class ThreadRandomSwap {
public:
    explicit ThreadRandomSwap(std::mt19937& generator);
    ~ThreadRandomSwap();
    ThreadRandomSwap(const ThreadRandomSwap&) = delete;
    ThreadRandomSwap& operator=(const ThreadRandomSwap&) = delete;

private:
    std::mt19937* saved;
};

// Draws from the calling thread's generator.
std::uint32_t mtNext();
std::uint32_t mtRandomMax(std::uint32_t max);
// 0..n inclusive (n taken as unsigned).
int randomInt(int n);
// Any integer between the bounds inclusive, in either order.
int randomInt(int a, int b);
// x * mtNext() / 2^32, rounded once to the nearest float: from 0 up to x (x itself only for the top draws).
float randomf(float x);
float randomf(float a, float b);
// What randomf makes of one draw: x * draw / 2^32, rounded once to the nearest float.
float scaledDraw(float x, std::uint32_t draw);
// 0..32767: where code wants C's rand(), whose range it assumes; never glibc's rand().
int rand15();
