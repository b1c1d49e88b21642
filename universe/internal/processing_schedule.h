// The processing threads' shared work: the pass of systems that is due, and the galaxy's deep-space rounds.
#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

class objGalaxy;
class solarSystem;
struct ThreadInfo;

// One queue of systems per pass, shared by every worker: a pass opens once 0.05 s of game time have passed since
// the last one began and holds every system of every worker's list, the costliest first (by the real time its last
// tick took), so that the long ticks start early and the short ones fill in at the end. Any worker takes the next
// system; the pass is over when every system is done. Workers with nothing to do wait on a timer for the game time
// of the next pass, or until woken (a pause, a stop, cells of the galaxy's round waiting).
class ProcessingSchedule {
public:
    explicit ProcessingSchedule(objGalaxy& galaxy);
    ~ProcessingSchedule();
    ProcessingSchedule(const ProcessingSchedule&) = delete;
    ProcessingSchedule& operator=(const ProcessingSchedule&) = delete;

    struct Task {
        solarSystem* system = nullptr; // held by the pass until the pass is over
        float step = 0;                // game time since the previous pass began
    };
    // The next system of the pass (opening one when it is due); a null system when none is left to take.
    Task takeSystem();
    // A system taken is done (ticked, or given up by a worker that crashed).
    void finishSystem();
    // Waits until this worker may have something to do again.
    void waitForWork(const ThreadInfo& worker);
    void wakeAll();
    // The galaxy's tick (once a drawn frame): wakes the workers when a pass is due and none is open.
    void wakeIfPassDue();
    // After the workers have stopped: releases the systems of a pass they left unfinished.
    void abandonPass();

private:
    struct Item {
        solarSystem* system;
        float cost;
        unsigned place; // in the workers' lists: the order among equal costs
    };

    bool passDue(double now) const;
    bool openPassIfDue();
    void closePass(std::vector<Item>& retired);
    bool hasWork(const ThreadInfo& worker) const;
    double secondsUntilDue() const;

    objGalaxy& galaxy;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<Item> items; // the current pass, one reference each
    std::size_t next = 0;
    std::size_t remaining = 0;
    bool passOpen = false;
    double lastPassTime;    // game time at which the last pass began
    float passStep = 0;
};
