// The per-thread record: what each thread keeps for itself and never shares.
#pragma once

// Every thread body, the main thread included, calls initThreadData when it starts and freeThreadData before it
// returns. (Members are added by the parts of the program that keep per-thread state.)
struct ThreadData {
    long long rawCounterFrequency = 0;
    double counterFrequency = 0;
};

// The calling thread's record.
ThreadData& threadData();

void initThreadData();
void freeThreadData();
