// Where a system's children stood when last sampled, in a flat table by square cells of the system's plane, so that
// a collision search reads a few neighbouring entries instead of following links from object to object.
#pragma once
#include <irrlicht/vector3d.h>

#include <vector>

#include "universe/generic_object.h"

// Owned by its system and used only under the system's lock (the thread that ticks the system, or one it handed
// the lock to). The table is sampled from the children array at a lower rate than the tick: an entry predicts
// where its object is now from the position and velocity it was sampled with, and only entries whose prediction
// comes near are confirmed against the object itself (still a child of the system, valid, overlapping now).
class CollisionGrid {
public:
    // Objects wider than this are not filed by cell (they would make every cell that wide): a search looks at them
    // unless the sample showed them far from the searching object. Stars, planets and the biggest ships.
    static constexpr float wideRadius = 16.f;
    // Game seconds a sample serves before the next search takes a new one.
    static constexpr float samplePeriod = 0.2f;

    // Every object that avoids collisions reports each tick, found partner or not: the table ages by the game
    // clock, and where nothing moves the clock (objects ticked on their own) by the steps of one of them.
    void noteTick(const generic_object& object, float dt, double now);

    // The first child of `system` other than `object` that is valid, overlaps it (squared distance below the sum of
    // the squared radii) and for which `accept` holds (the caller's fleet test); `dt` is the caller's tick step.
    // Takes a new sample when the last one is too old. Allocates only when the system has more children than it
    // ever had.
    template <class Accept>
    generic_object* findOverlap(const std::vector<generic_object*>& children, const generic_object& object, float dt,
                                double now, Accept&& accept);

    // Entries sampled at the last sampling (for tests).
    std::size_t sampledCount() const { return entries.size() + wide.size(); }

private:
    // What the sample says of the child at one index of the children array: the object (never followed) and, when
    // no entry it would look at could come near it before the next sample, its cell and the radius it had. A search
    // by the object while it is still near that cell and no wider then finds nothing without reading any entry: the
    // 2 x 2 cells it would read lie within the 3 x 3 cells around the sampled one, whose buckets hold no entry that
    // comes near, and no wide entry's prediction reaches it.
    struct Lone {
        const generic_object* object;
        int cellX, cellZ;
        float radius;
    };

    struct Entry {
        irr::core::vector3df position, velocity;
        float radius;
        float speed; // objects move one after the other within a tick: some are a step ahead of the others
        unsigned childIndex; // where the object stood in the children array: checked before it is touched
        generic_object* object;
    };

    bool stale() const;
    void sample(const std::vector<generic_object*>& children, const generic_object& pacer, double now);
    void fileByCell();
    unsigned bucketOf(long long cellX, long long cellZ) const;
    // The cell that a coordinate measured in cells falls in; beyond the range of the table (or not a number) the
    // outermost cells.
    static long long cellFloor(float cells);
    // Whether the entry's predicted place comes within reach (plus the prediction's error) of `at`.
    bool near(const Entry& entry, const irr::core::vector3df& at, float radius, float dt) const;
    // Whether the sample shows that a search by the object from the 2 x 2 cells around (x0, z0) finds nothing.
    bool alone(const generic_object& object, long long x0, long long z0) const;
    // Whether another entry's prediction may come near an object sampled at `entry` before the sample is stale.
    bool mayReach(const Entry& other, const Entry& entry) const;
    void noteLoneEntries();
    // The entry's object, when it is still the child at its index and overlaps the object now.
    generic_object* confirm(const Entry& entry, const std::vector<generic_object*>& children,
                            const generic_object& object) const;

    std::vector<Entry> entries; // by bucket
    std::vector<Entry> wide;
    std::vector<Entry> scratch;
    std::vector<unsigned> bucketStart; // buckets + 1 offsets into `entries`
    std::vector<unsigned> entryBucket;
    std::vector<Lone> lone; // by child index; a null object for children not known to be alone
    unsigned bucketMask = 0;
    long long filedX0 = 0, filedX1 = -1, filedZ0 = 0, filedZ1 = -1; // the cells that hold entries lie within these
    float cellSize = 1.f, inverseCell = 1.f;
    float margin = 0;      // what a cell holds beyond the widest reach: the prediction error it can absorb
    float fastest = 0;     // the largest acceleration sampled
    double sampledAt = 0;  // game clock at the sample
    float stepsAge = 1e30f; // the pacer's steps since the sample (stale at start)
    float clockAge = 0;
    const generic_object* pacer = nullptr; // the object whose search took the sample; never followed
    unsigned reports = 0;   // ticks reported since the sample: a sample outlives a pacer that stopped reporting
};

template <class Accept>
generic_object* CollisionGrid::findOverlap(const std::vector<generic_object*>& children, const generic_object& object,
                                           float dt, double now, Accept&& accept)
{
    if (stale())
        sample(children, object, now);
    const irr::core::vector3df at = object.position;
    const float reach = object.radius;
    // The 2 x 2 cells around the object hold everything within half a cell of it, which is more than any reach.
    const long long x0 = cellFloor(at.X * inverseCell - 0.5f), z0 = cellFloor(at.Z * inverseCell - 0.5f);
    if (alone(object, x0, z0))
        return nullptr;
    for (const Entry& entry : wide)
        if (entry.object != &object && near(entry, at, reach, dt))
            if (generic_object* found = confirm(entry, children, object); found && accept(*found))
                return found;
    // Cells beyond all that was filed hold nothing (what their buckets hold belongs to other cells): an object
    // that has flown out of the crowd since the sample reads no bucket.
    if (entries.empty() || x0 + 1 < filedX0 || x0 > filedX1 || z0 + 1 < filedZ0 || z0 > filedZ1)
        return nullptr;
    for (long long cx = x0; cx <= x0 + 1; ++cx) {
        for (long long cz = z0; cz <= z0 + 1; ++cz) {
            const unsigned b = bucketOf(cx, cz);
            for (unsigned i = bucketStart[b], end = bucketStart[b + 1]; i < end; ++i) {
                const Entry& entry = entries[i];
                if (entry.object == &object || !near(entry, at, reach, dt))
                    continue;
                if (generic_object* found = confirm(entry, children, object); found && accept(*found))
                    return found;
            }
        }
    }
    return nullptr;
}

inline bool CollisionGrid::alone(const generic_object& object, long long x0, long long z0) const
{
    const unsigned index = object.getChildIndex();
    if (index >= lone.size())
        return false;
    const Lone& own = lone[index];
    return own.object == &object && object.radius <= own.radius && x0 >= own.cellX - 1 && x0 + 1 <= own.cellX + 1 && z0 >= own.cellZ - 1 &&
           z0 + 1 <= own.cellZ + 1;
}
