// Where a system's children stood when last sampled, in a flat table by square cells of the system's plane, so that
// a collision search reads a few neighbouring entries instead of following links from object to object.
#pragma once
#include <irrlicht/vector3d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "universe/generic_object.h"

// Owned by its system and used only under the system's lock (the thread that ticks the system, or one it handed
// the lock to). The table is sampled from the children array at a lower rate than the tick: an entry predicts
// where its object is now from the position and velocity it was sampled with, and only entries whose prediction
// comes near are confirmed against the object itself (still a child of the system, valid, overlapping now).
//
// The cells are fixed in the system, unless every object filed by cell flies fast (a crowd drifting on together, a
// fleet passing through): the cells then move on from where the sample found the objects with the velocity of one
// of them (see chooseFrame), so that those that fly with it rest in the cells, are found by one another's searches
// and are known alone for the sample's life as resting ones are. Whether an entry counts as near never depends on
// the frame: the predictions and the confirmation are worked out where the objects are.
class CollisionGrid {
public:
    // Objects wider than this are not filed by cell (they would make every cell that wide): a search looks at them
    // unless the sample showed them far from the searching object. Stars, planets and the biggest ships.
    static constexpr float wideRadius = 16.f;
    // Game seconds a sample serves at most before the next search takes a new one; it serves less when its
    // predictions may err by more than the margin the cells leave for that before (see predictionError). With the
    // smallest margin and no fast acceleration sampled, the two come within a few hundredths of a second.
    static constexpr float samplePeriod = 0.47f;

    // Every object that avoids collisions reports its ticks, found partner or not, but for those that end at
    // servesAloneWithoutReport: the table ages by the game clock, and where nothing moves the clock (objects ticked
    // on their own) by the steps of one of them.
    void noteTick(const generic_object& object, float dt, double now);

    // The first child of `system` other than `object` that is valid, overlaps it (squared distance below the sum of
    // the squared radii) and for which `accept` holds (the caller's fleet test); `dt` is the caller's tick step.
    // Takes a new sample when the last one is too old. Allocates only when the system has more children than it
    // ever had. `afterQuickTest`: the caller found servesAlone false just before (nothing changed since), which
    // the search then does not test again.
    template <class Accept>
    generic_object* findOverlap(const std::vector<generic_object*>& children, const generic_object& object, float dt,
                                double now, Accept&& accept, bool afterQuickTest = false);
    // Whether findOverlap would now find nothing without taking a sample or reading any entry: the sample still
    // serves and marks the object alone where it stands. A quick test for the caller to try before the search.
    bool servesAlone(const generic_object& object);
    // servesAlone for a tick that need not report (see noteTick): the clock reads `now`, which an earlier report
    // found the sample serving at, and the object is not the one whose steps age the table. False says nothing:
    // the caller then reports and asks servesAlone. The reports count only while the clock stands at the sample's
    // time (the clock ages the table once it moves on), and the steps only the pacer's: those ticks report.
    bool servesAloneWithoutReport(const generic_object& object, double now) const
    {
        return now == servingAt && &object != pacer &&
               alone(object, object.position.X * inverseCell - shiftX, object.position.Z * inverseCell - shiftZ);
    }

    // The clock moved on to `now` for a walk of quick tests that report nothing (the system's steps of its coasting
    // children, before any of them reports): the table ages by it as by a report, so that servesAloneWithoutReport
    // answers at this clock. Counts no report.
    void noteClock(double now)
    {
        reportedAt = now;
        stale();
    }

    // Entries sampled at the last sampling (for tests).
    std::size_t sampledCount() const { return entries.size() + wide.size(); }

private:
    // What the sample says of the child at one index of the children array: the object (never followed) and, when
    // no entry it would look at could come near it before the next sample, its cell and the radius it had. A search
    // by the object while it is still near that cell and no wider then finds nothing without reading any entry: the
    // 2 x 2 cells it would read lie within the 3 x 3 cells around the sampled one, whose buckets hold no entry that
    // comes near, and no wide entry's prediction reaches it. The 3 x 3 cells are kept as their bounds in cells
    // (the sampled cell less one and plus one on each axis), which a search compares without taking a floor.
    struct Lone {
        const generic_object* object;
        float lowX, highX, lowZ, highZ;
        float radius;
        bool flight; // set by noteLoneFlight (tried, or marked over the flight); else by noteLoneEntries
    };

    struct Entry {
        irr::core::vector3df position, velocity;
        float radius;
        float speed; // objects move one after the other within a tick: some are a step ahead of the others
        unsigned childIndex; // where the object stood in the children array: checked before it is touched
        generic_object* object;
    };

    void refreshAge();
    // refreshAge's work when the ages moved (once per tick and system): kept out of line, the test above inline.
    void recomputeAge();
    bool stale();
    void sample(const std::vector<generic_object*>& children, const generic_object& pacer, double now);
    // Sets the velocity the cells move with for the sample just taken (see the class).
    void chooseFrame(float slowestSpeed);
    // The speed of an entry in the cells' frame.
    float frameSpeed(const Entry& e) const
    {
        if (frameX == 0 && frameZ == 0)
            return e.speed;
        const float vx = e.velocity.X - frameX, vz = e.velocity.Z - frameZ;
        return std::sqrt(vx * vx + e.velocity.Y * e.velocity.Y + vz * vz);
    }
    void fileByCell();
    unsigned bucketOf(long long cellX, long long cellZ) const;
    // The bits set in a word, without a library call where the processor has no instruction for it.
    static unsigned bitCount(unsigned long long v)
    {
        v -= (v >> 1) & 0x5555555555555555ull;
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return unsigned((v * 0x0101010101010101ull) >> 56);
    }
    // The entries of a bucket, [begin, end) in `entries`; false for an empty one. Buckets are many and mostly
    // empty: one bit a bucket says which are filled (a few lines that stay near at hand), and only filled buckets
    // have offsets, counted by the bits before theirs, so that a search reads offsets and entries only where
    // something was filed.
    bool bucketEntries(unsigned bucket, unsigned& begin, unsigned& end) const
    {
        const unsigned long long word = filledBuckets[bucket >> 6];
        const unsigned bit = bucket & 63;
        if (!((word >> bit) & 1))
            return false;
        const unsigned rank = filledBefore[bucket >> 6] + bitCount(word & ((1ull << bit) - 1));
        begin = filledStart[rank];
        end = filledStart[rank + 1];
        return true;
    }
    // The cell that a coordinate measured in cells falls in; beyond the range of the table (or not a number) the
    // outermost cells.
    static long long cellFloor(float cells);
    // What a search works out once for all the entries it looks at: the age of the sample and the error of its
    // predictions (as the last refreshAge left them).
    struct Search {
        irr::core::vector3df at;
        float radius, dt, age, error;
    };
    Search searchFrom(const generic_object& object, float dt);
    // Whether the entry's predicted place comes within reach (plus the prediction's error) of the search's place.
    bool near(const Entry& entry, const Search& search) const;
    // Whether the sample shows that a search by the object from the 2 x 2 cells whose lower corner is the floor of
    // (cellsX, cellsZ) finds nothing.
    bool alone(const generic_object& object, float cellsX, float cellsZ) const;
    // Whether another entry's prediction may come near an object sampled at `entry` before the sample is stale.
    bool mayReach(const Entry& other, const Entry& entry) const;
    void noteLoneEntries();
    // After a search found nothing: marks the object alone over the cells its flight crosses until the sample
    // would be stale, when no prediction of a wide entry or of an entry in the buckets its searches from those cells
    // read (none, from cells beside all that was filed) comes near them. Tried once per sample and object (a
    // search that leaves the cells marked searches in full until the next sample). An object whose mark from the
    // sample it has left gets its try.
    // `remaining`: how long the sample still serves (the period less its age).
    void noteLoneFlight(const generic_object& object, float cellsX, float cellsZ, float remaining);
    // The most cells whose buckets noteLoneFlight reads for one flight.
    static constexpr long long maxFlightCells = 81;
    // The entry's object, when it is still the child at its index and overlaps the object now.
    generic_object* confirm(const Entry& entry, const std::vector<generic_object*>& children,
                            const generic_object& object) const;

    std::vector<Entry> entries; // by bucket
    std::vector<Entry> wide;
    std::vector<Entry> scratch;
    std::vector<float> wideReach; // while marking lone entries: two a wide entry (see noteLoneEntries)
    std::vector<unsigned long long> filledBuckets; // a bit a bucket
    std::vector<unsigned> filledBefore;            // for each word of bits, the filled buckets before it
    std::vector<unsigned> filledStart;             // filled buckets + 1 offsets into `entries`
    std::vector<unsigned> entryRank;               // while filing: the filled bucket of each entry
    // While marking lone entries, by entry as filed: its filled bucket and its cell.
    std::vector<unsigned> filedRank;
    struct Cell {
        long long x, z;
    };
    std::vector<Cell> filedCell, cellScratch;
    std::vector<Lone> lone; // by child index; a null object for children not known to be alone
    unsigned bucketMask = 0;
    long long filedX0 = 0, filedX1 = -1, filedZ0 = 0, filedZ1 = -1; // the cells that hold entries lie within these
    float cellSize = 1.f, inverseCell = 1.f;
    // The velocity of the cells on the plane (see the class), and where a place falls in them now: its coordinate
    // times inverseCell less this (half a cell, and the cells' flight since the sample), in cells.
    float frameX = 0, frameZ = 0;
    float frameFlight = 0; // how far the cells fly a sample period on the two axes together: for rounding
    float shiftX = 0.5f, shiftZ = 0.5f;
    float margin = 0;      // what a cell holds beyond the widest reach: the prediction error it can absorb
    float fastest = 0;     // the largest acceleration sampled
    double sampledAt = 0;  // game clock at the sample
    float stepsAge = 1e30f; // the pacer's steps since the sample (stale at start)
    double reportedAt = 0;  // the game clock the last report gave
    // The clock at which the last test found the sample serving, when that clock had moved on from the sample's;
    // not a number when none did (see servesAloneWithoutReport).
    double servingAt = std::numeric_limits<double>::quiet_NaN();
    const generic_object* pacer = nullptr; // the object whose search took the sample; never followed
    unsigned reports = 0;   // ticks reported since the sample: a sample outlives a pacer that stopped reporting
    unsigned reportLimit = 0; // reports beyond this many make the sample stale
    // What refreshAge worked out, and from which steps and clock (not a number: nothing worked out since the
    // sample).
    float agedSteps = std::numeric_limits<float>::quiet_NaN();
    double agedAt = std::numeric_limits<double>::quiet_NaN();
    bool agedOut = true;
    float age = 0, ageError = 0;
};

namespace collision_grid_detail {
constexpr float smallestMargin = 8.f;
// A push changes a speed by at most 4 units per second of step; any steering is covered by the acceleration
// sampled, but an object may start to accelerate after the sample: that much is assumed of every object.
constexpr float assumedAcceleration = 50.f;
constexpr float assumedSpeedChange = 4.f;
constexpr long long outermostCell = 1ll << 40;

// How far an entry may now be from where its sample predicts it.
inline float predictionError(float fastest, float age)
{
    const float a = std::max(fastest, assumedAcceleration);
    return 0.5f * a * age * age + assumedSpeedChange * age + 0.5f;
}
} // namespace collision_grid_detail

inline long long CollisionGrid::cellFloor(float cells)
{
    using collision_grid_detail::outermostCell;
    if (!(cells > -float(outermostCell)))
        return -outermostCell;
    if (!(cells < float(outermostCell)))
        return outermostCell;
    // The floor without a library call (the processors we build for have no rounding instruction to inline): the
    // conversion cuts toward zero, one less below zero for a fraction. Exact in this range: a float too large to
    // be held exactly once converted has no fraction.
    const long long cut = static_cast<long long>(cells);
    return static_cast<float>(cut) > cells ? cut - 1 : cut;
}

inline unsigned CollisionGrid::bucketOf(long long cellX, long long cellZ) const
{
    const unsigned long long h = static_cast<unsigned long long>(cellX) * 0x9E3779B97F4A7C15ull ^
                                 static_cast<unsigned long long>(cellZ) * 0xC2B2AE3D27D4EB4Full;
    return unsigned(h >> 32) & bucketMask;
}

// The clock says how old the sample is while the game runs; the steps of the ticks say it where nothing sets the
// clock (an object ticked on its own).
inline void CollisionGrid::noteTick(const generic_object& object, float dt, double now)
{
    if (&object == pacer)
        stepsAge += dt;
    ++reports;
    reportedAt = now;
}

// The age of the sample and what follows from it are the same for every object of a tick: worked out again only
// when the pacer's steps or the clock moved since (a report only stores the clock: the age is taken here).
inline void CollisionGrid::refreshAge()
{
    if (stepsAge == agedSteps && reportedAt == agedAt)
        return;
    recomputeAge();
}

[[gnu::noinline]] inline void CollisionGrid::recomputeAge()
{
    agedSteps = stepsAge;
    agedAt = reportedAt;
    const float clockAge = float(reportedAt - sampledAt);
    const float oldest = std::max(stepsAge, std::abs(clockAge));
    agedOut = !(oldest < samplePeriod) || collision_grid_detail::predictionError(fastest, oldest) > margin;
    age = std::max(stepsAge, clockAge);
    ageError = collision_grid_detail::predictionError(fastest, age);
    shiftX = 0.5f + frameX * age * inverseCell;
    shiftZ = 0.5f + frameZ * age * inverseCell;
}

inline bool CollisionGrid::stale()
{
    refreshAge();
    const bool old = agedOut || reports > reportLimit;
    servingAt = !old && reportedAt != sampledAt ? reportedAt : std::numeric_limits<double>::quiet_NaN();
    return old;
}

inline CollisionGrid::Search CollisionGrid::searchFrom(const generic_object& object, float dt)
{
    return Search{object.position, object.radius, dt, age, ageError};
}

inline bool CollisionGrid::near(const Entry& entry, const Search& search) const
{
    const irr::core::vector3df predicted = entry.position + entry.velocity * search.age;
    // The lag of an object not yet moved this tick counts up to what the cells cover: beyond, the cells would not
    // have filed it near anyway, and a fast object would otherwise be confirmed (touched) by every search.
    const float lag = std::min(entry.speed * search.dt, margin);
    const float distanceSQ = predicted.getDistanceFromSQ(search.at);
    // The sum of the radii bounds the root of the sum of their squares: most entries are farther than that, and
    // need no root.
    const float loose = (std::abs(entry.radius) + std::abs(search.radius)) * 1.001f + search.error + lag + 1.f;
    if (distanceSQ >= loose * loose)
        return false;
    const float reach =
        std::sqrt(entry.radius * entry.radius + search.radius * search.radius) + search.error + lag;
    return distanceSQ < reach * reach;
}

template <class Accept>
generic_object* CollisionGrid::findOverlap(const std::vector<generic_object*>& children, const generic_object& object,
                                           float dt, double now, Accept&& accept, bool afterQuickTest)
{
    bool sampled = false;
    if (stale()) {
        sample(children, object, now);
        refreshAge();
        sampled = true;
    }
    // The 2 x 2 cells around the object hold everything within half a cell of it, which is more than any reach.
    const float cellsX = object.position.X * inverseCell - shiftX, cellsZ = object.position.Z * inverseCell - shiftZ;
    // The quick test found the sample serving and the object not alone in it, unless this search took a new one.
    if ((sampled || !afterQuickTest) && alone(object, cellsX, cellsZ))
        return nullptr;
    const Search search = searchFrom(object, dt);
    const long long x0 = cellFloor(cellsX), z0 = cellFloor(cellsZ);
    for (const Entry& entry : wide)
        if (entry.object != &object && near(entry, search))
            if (generic_object* found = confirm(entry, children, object); found && accept(*found))
                return found;
    // Cells beyond all that was filed hold nothing (what their buckets hold belongs to other cells): an object
    // that has flown out of the crowd since the sample reads no bucket, and may read none until the next sample.
    if (entries.empty() || x0 + 1 < filedX0 || x0 > filedX1 || z0 + 1 < filedZ0 || z0 > filedZ1) {
        noteLoneFlight(object, cellsX, cellsZ, samplePeriod - age);
        return nullptr;
    }
    for (long long cx = x0; cx <= x0 + 1; ++cx) {
        for (long long cz = z0; cz <= z0 + 1; ++cz) {
            unsigned begin, end;
            if (!bucketEntries(bucketOf(cx, cz), begin, end))
                continue;
            for (unsigned i = begin; i < end; ++i) {
                const Entry& entry = entries[i];
                if (entry.object == &object || !near(entry, search))
                    continue;
                if (generic_object* found = confirm(entry, children, object); found && accept(*found))
                    return found;
            }
        }
    }
    // Inside the crowd, a flight too long to mark is not tried (as by the sample): it may soon leave the crowd.
    const float span = (samplePeriod - age) * inverseCell; // cells per unit of speed until the sample is stale
    const float vx = object.velocity.X - frameX, vz = object.velocity.Z - frameZ;
    if ((vx * vx + vz * vz) * span * span <= 256.f)
        noteLoneFlight(object, cellsX, cellsZ, samplePeriod - age);
    return nullptr;
}

inline bool CollisionGrid::servesAlone(const generic_object& object)
{
    return !stale() &&
           alone(object, object.position.X * inverseCell - shiftX, object.position.Z * inverseCell - shiftZ);
}

// The floor of x lies in [cellX - 1, cellX] exactly when x lies in [cellX - 1, cellX + 1): not a number lies in
// neither, as it lies in no cell.
inline bool CollisionGrid::alone(const generic_object& object, float cellsX, float cellsZ) const
{
    const unsigned index = object.getChildIndex();
    if (index >= lone.size())
        return false;
    const Lone& own = lone[index];
    return own.object == &object && object.radius <= own.radius && cellsX >= own.lowX && cellsX < own.highX &&
           cellsZ >= own.lowZ && cellsZ < own.highZ;
}
