// Deep space in square cells: each cell takes the place of a system for the objects in it (their lock, the siblings
// of their neighbour links, and a unit of the galaxy's tick that any processing thread can run).
#pragma once
#include <irrlicht/vector3d.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "foundation/system_lock.h"

class generic_object;
class objGalaxy;
class solarSystem;

// Width of a cell on the galactic plane (x and z); cells reach from the plane's one side to the other in y.
constexpr float deepSpaceCellSize = 2500.f;
// Objects up to this radius find the systems they may enter through their cell's list; larger ones ask the
// galaxy's quad tree every tick.
constexpr float arrivalReach = 500.f;

// The cell key of a position: its column and row packed in 64 bits. Positions beyond the range of an int (or not
// numbers at all) fall into the outermost cells.
std::uint64_t deepSpaceCellKey(const irr::core::vector3df& position);

// A system's sphere as the arrival lists keep it.
struct SystemSphere {
    irr::core::vector3df centre;
    float radius;
};

// Which systems reach into which cell (their sphere grown by `arrivalReach`). Built whole whenever systems come or
// go and never changed afterwards, so threads read it without a lock.
class ArrivalIndex {
public:
    ArrivalIndex() = default;
    explicit ArrivalIndex(const std::vector<solarSystem*>& systems);

    // The systems that reach into the cell with this key.
    std::span<const SystemSphere> near(std::uint64_t key) const;
    // Systems too wide to list by cell: every cell checks them.
    std::span<const SystemSphere> anywhere() const { return everywhere; }

private:
    std::unordered_map<std::uint64_t, std::vector<SystemSphere>> cells;
    std::vector<SystemSphere> everywhere;
};

// One cell. Its system lock guards its objects; the galaxy's children array holds their references. Objects that
// enter the cell wait among its arrivals (under a small lock of their own, so that a thread holding the galaxy's lock
// never waits for a cell) and become members at the cell's next tick.
class DeepSpaceCell final : public SystemLockable {
public:
    explicit DeepSpaceCell(std::uint64_t key) : cellKey(key) {}

    // Cells come after every system (object UIDs never reach the top of their range); two cells by address.
    unsigned lockOrderUID() const override { return 0xFFFFFFFFu; }

    std::uint64_t key() const { return cellKey; }
    // Members and arrivals; read without the lock to pick the busy cells of a round.
    unsigned population() const { return count.load(std::memory_order_relaxed); }

    // Under the cell's lock.
    std::span<generic_object* const> memberList() const { return members; }

    // Any thread: the object (now a child of the galaxy) enters the cell at its next tick.
    void addArrival(generic_object* object);
    // Takes the object out of the cell, member or arrival. The caller holds the cell's lock.
    void remove(generic_object* object);

    // One galaxy tick of the cell: takes the cell's lock as the calling thread's home system, ticks every object
    // that this round has not ticked yet with `step`, lets those that reach a system enter it and moves those that
    // left the cell to their new one. Hands the lock to waiting threads every 50 objects.
    void tick(objGalaxy& galaxy, float step, unsigned round);

private:
    void mergeArrivals();
    void refreshNearby(const objGalaxy& galaxy);
    bool swapOut(std::vector<generic_object*>& list, generic_object* object);
    void removeMember(generic_object* object);
    bool isMember(const objGalaxy& galaxy, const generic_object& object) const;
    void afterTick(objGalaxy& galaxy, generic_object& object);
    bool reachesSystem(const objGalaxy& galaxy, const generic_object& object, std::uint64_t at) const;
    void moveTo(objGalaxy& galaxy, generic_object& object, std::uint64_t at);

    const std::uint64_t cellKey;
    std::vector<generic_object*> members; // under the cell's lock
    std::mutex arrivalsLock;              // a leaf: nothing else is taken while it is held
    std::vector<generic_object*> arrivals;
    std::atomic<unsigned> count{0};
    // The arrival index that `nearby` points into, kept while the cell uses it.
    std::shared_ptr<const ArrivalIndex> index;
    unsigned indexVersion = 0;
    std::span<const SystemSphere> nearby;
};

// The work of one galaxy tick in deep space: its busy cells, busiest first, handed out one at a time to the galaxy's
// own thread and to any processing thread that is free. A round is complete when every cell is done.
class DeepSpaceRound {
public:
    // The cell to tick, with the step and round number it is ticked with.
    struct Task {
        DeepSpaceCell* cell = nullptr;
        float step = 0;
        unsigned round = 0;
    };

    // The galaxy's thread: opens the round over `cells` (which it takes), calls `wake` so that idle helpers join
    // in, ticks cells itself while any is left to take, then waits for the helpers' last ones.
    void run(objGalaxy& galaxy, std::vector<DeepSpaceCell*>& cells, float step, unsigned round,
             const std::function<void()>& wake);
    // A helper: the next cell of the open round (a null cell when there is none); `finish` must follow a cell.
    Task take();
    void finish();
    // True while cells of the round wait to be taken (a hint, read without the lock).
    bool hasWork() const { return waiting.load(std::memory_order_acquire); }

private:
    std::mutex lock; // guards the list and the position in it
    std::vector<DeepSpaceCell*> cells;
    std::size_t next = 0;
    float roundStep = 0;
    unsigned roundNumber = 0;
    std::atomic<bool> waiting{false};
    std::atomic<std::size_t> remaining{0}; // cells not yet done; the last helper to finish wakes the galaxy
};

// The cells of one galaxy and the arrival index over its systems.
class DeepSpace {
public:
    DeepSpace();
    ~DeepSpace();
    DeepSpace(const DeepSpace&) = delete;
    DeepSpace& operator=(const DeepSpace&) = delete;

    // The cell of a position, made on first use. Any thread.
    DeepSpaceCell& cellAt(const irr::core::vector3df& position);
    DeepSpaceCell& cellWithKey(std::uint64_t key);
    // The cells that hold objects, busiest first.
    void collectBusyCells(std::vector<DeepSpaceCell*>& out) const;
    // The objects in every cell, members and arrivals (a snapshot; exact while nothing moves).
    std::size_t objectCount() const;

    // Rebuilt under the galaxy's lock whenever systems come or go.
    void rebuildArrivals(const std::vector<solarSystem*>& systems);
    unsigned arrivalsVersion() const { return version.load(std::memory_order_acquire); }
    std::shared_ptr<const ArrivalIndex> arrivals() const;

    DeepSpaceRound round;
    // Counts the galaxy's rounds; an object ticked in a round is not ticked again in it by another cell.
    unsigned nextRound = 0;

private:
    mutable std::mutex lock; // a leaf: the cell map and the arrival index pointer
    std::unordered_map<std::uint64_t, std::unique_ptr<DeepSpaceCell>> cells;
    std::vector<DeepSpaceCell*> allCells;
    std::shared_ptr<const ArrivalIndex> index;
    std::atomic<unsigned> version{1};
};
