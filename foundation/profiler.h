// The section profiler: time spent per named section per frame, with averages, minima and maxima per report.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/named_registry.h"
#include "foundation/timer.h"

// One row of a report: section name, section number, and average, minimum and maximum seconds per frame.
using ProfileRowCallback =
    std::function<void(const std::string& name, int section, double average, double minimum, double maximum)>;

class profiler {
public:
    virtual ~profiler() = default;
    // The number of the named section, registered with the next number when new.
    virtual int section(const std::string& name) = 0;
    virtual void begin(int section) = 0;
    virtual void end(int section) = 0;
    // Adds a span timed elsewhere (by a caller that keeps its own start) to the section's current frame.
    virtual void add(int section, double seconds) = 0;
    virtual void frameStart() = 0;
    virtual void frameEnd() = 0;
    // Hands every section to the callback (when given) and starts the statistics afresh; returns the frames
    // counted since the previous report.
    virtual unsigned report(const ProfileRowCallback& row) = 0;
    // The figures of the last report, in seconds (zeros for an unknown section).
    virtual void sectionStats(int section, double& average, double& minimum, double& maximum) const = 0;
    virtual void frameStats(double& average, double& minimum, double& maximum) const = 0;
};

// Threads: sections may be registered from any thread, also while others are timed (scripts name their own), and
// two threads never time the same section at once with begin and end (spans timed elsewhere go through `add`). A
// span that lands while the owner ends the frame or reports is added atomically and counts in this frame or the
// next, never torn. Everything else is the owner's.
class hires_profiler : public profiler {
public:
    hires_profiler();
    int section(const std::string& name) override;
    void begin(int section) override;
    void end(int section) override;
    void add(int section, double seconds) override;
    void frameStart() override;
    void frameEnd() override;
    unsigned report(const ProfileRowCallback& row) override;
    void sectionStats(int section, double& average, double& minimum, double& maximum) const override;
    void frameStats(double& average, double& minimum, double& maximum) const override;

private:
    // Per-frame values since the last report: count, sum, extremes, and the average the report computed.
    struct Tally {
        unsigned count = 0;
        double total = 0;
        double minimum = 0;
        double maximum = 0;
        double average = 0;
        // The first value after a report replaces everything; later ones accumulate.
        void add(double value, bool first);
        void settle() { average = count ? total / count : 0; }
    };
    struct Record {
        std::atomic<double> accumulated{0}; // seconds in the current frame
        Tally tally{0, 0, 1e9, 1e9, 0};     // "never counted" shows as 1e9 extremes
        double start = 0;                   // written by the thread that times the section
        std::string name;
    };

    Record* record(int section);
    const Record* record(int section) const;

    // Records live in fixed slots, so registering one never moves another that a thread is timing; a slot's name
    // is written before `count` publishes it. Past the last slot a name gets no section (-1, ignored).
    static constexpr int maxSections = 512;
    int published() const { return count.load(std::memory_order_acquire); }

    std::mutex registration; // guards `index` and the filling of the next slot
    NamedRegistry<int, std::string> index;
    std::unique_ptr<Record[]> records;
    std::atomic<int> count{0};
    std::unique_ptr<HiresTimer> frameTimer;
    Tally frame;
    bool firstFrame = true;
};

// The main loop's section numbers, filled by registerMainLoopSections; used by the frame loop, the per-frame
// workers and the script collection step.
struct MainLoopSections {
    int hoveredObjectPoll = -1, galaxyUpdate = -1, empireTicks = -1, graphicsTreeUpdate = -1, guiUpdate = -1,
        scriptGarbageCollect = -1, specialFxUpdate = -1, sceneRendering = -1, postProcessing = -1,
        guiRendering = -1, screenPresenting = -1;
};

// Registers the main loop's sections in their fixed order. Call it before the per-frame workers start.
void registerMainLoopSections(profiler& mainLoop);
