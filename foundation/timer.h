// The high-resolution timer over the performance counter (steady_clock), and the counter's per-thread frequency.
#pragma once
#include <memory>

// Every reading converts the counter with the calling thread's frequency, kept in its ThreadData.
class Timer {
public:
    virtual ~Timer() = default;
    // Reads the counter: delta = now - last, last = now.
    virtual void tick() = 0;
    virtual float getDelta() const = 0;
    virtual double getDeltaDouble() const = 0;
    virtual float getLast() const = 0;
    // The counter time now, in seconds, without storing it.
    virtual float getCurrent() const = 0;
};

// Both times start at 0, so the first tick yields the whole counter time as its delta.
class HiresTimer : public Timer {
public:
    void tick() override;
    float getDelta() const override { return float(delta); }
    double getDeltaDouble() const override { return delta; }
    float getLast() const override { return float(last); }
    float getCurrent() const override;

private:
    double last = 0;  // seconds
    double delta = 0; // seconds
};

// A new timer; also stores the counter frequency in the calling thread's data.
std::unique_ptr<HiresTimer> createHiresTimer();

// Reads the frequency of the counter into the calling thread's data (initThreadData does it for each thread).
void storeCounterFrequency();
// The counter now, in seconds, converted with the calling thread's frequency (stored first when missing); the
// raw reading is kept as the thread's last counter sample.
double counterSeconds();
