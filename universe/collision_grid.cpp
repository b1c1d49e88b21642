// A system's collision table: sampling the children into cells, and the prediction that lets a sample serve a while.
#include "universe/internal/collision_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using collision_grid_detail::smallestMargin;

unsigned bucketCountFor(std::size_t entries)
{
    // Thirty-two buckets an entry (four bytes of bits; only filled buckets take an offset): few cells share a
    // bucket, so that few entries count as near that are not, most searches find the buckets they read empty, and
    // marking an entry alone seldom has to look into the buckets of the cells around it.
    unsigned n = 64;
    while (n < 32 * entries)
        n *= 2;
    return n;
}
} // namespace

generic_object* CollisionGrid::confirm(const Entry& entry, const std::vector<generic_object*>& children,
                                       const generic_object& object) const
{
    // Still the child at that index: the system holds a reference on it, so it may be read (an object that left
    // is never touched, whatever became of it).
    if (entry.childIndex >= children.size() || children[entry.childIndex] != entry.object)
        return nullptr;
    generic_object* candidate = entry.object;
    if (!candidate->isValid())
        return nullptr;
    const float reach = candidate->radius * candidate->radius + object.radius * object.radius;
    if ((candidate->position - object.position).getLengthSQ() >= reach)
        return nullptr;
    return candidate;
}

void CollisionGrid::sample(const std::vector<generic_object*>& children, const generic_object& by, double now)
{
    entries.clear();
    wide.clear();
    float widest = 0;
    float fastestSQ = 0;
    float slowestSpeed = std::numeric_limits<float>::infinity(); // among the filed entries
    for (std::size_t i = 0; i < children.size(); ++i) {
        generic_object* child = children[i];
        if (i + 4 < children.size())
            __builtin_prefetch(&children[i + 4]->position);
        const Entry entry{child->position, child->velocity, child->radius, child->velocity.getLength(), unsigned(i),
                          child};
        if (!(entry.radius <= wideRadius)) {
            wide.push_back(entry);
            continue;
        }
        entries.push_back(entry);
        widest = std::max(widest, entry.radius);
        // Not a number counts as slow (and keeps the cells fixed).
        if (!(entry.speed >= slowestSpeed))
            slowestSpeed = entry.speed == entry.speed ? entry.speed : 0.f;
        // The root is taken of the largest square only (the root keeps the order of what it is taken of).
        fastestSQ = std::max(fastestSQ, child->acceleration.getLengthSQ());
    }
    fastest = std::sqrt(fastestSQ);
    // Half a cell holds the widest reach (two of the widest objects) and the margin for the prediction's error.
    const float widestReach = std::sqrt(2.f) * widest;
    margin = std::max(smallestMargin, widestReach);
    cellSize = 2.f * (widestReach + margin);
    inverseCell = 1.f / cellSize;
    chooseFrame(slowestSpeed);
    pacer = &by;
    reports = 0;
    sampledAt = now;
    servingAt = std::numeric_limits<double>::quiet_NaN();
    stepsAge = 0;
    reportedAt = now;
    reportLimit = unsigned(8 * (entries.size() + wide.size()) + 8);
    agedSteps = std::numeric_limits<float>::quiet_NaN();
    agedAt = std::numeric_limits<double>::quiet_NaN();
    lone.assign(children.size(), Lone{nullptr, 0.f, 0.f, 0.f, 0.f, 0.f, false});
    fileByCell();
}

// The cells move only when no filed entry crosses less than a cell a sample period in fixed cells (a search by
// another finds an entry through the cell it was filed in while it is still near it, which only such an entry
// is sure to be): then no object that rests in fixed cells flies in moving ones, and at least one rests in the
// moving ones. They move with the velocity of the first or the middle entry, whichever more entries cross less than
// a cell a period in.
void CollisionGrid::chooseFrame(float slowestSpeed)
{
    frameX = frameZ = 0;
    frameFlight = 0;
    shiftX = shiftZ = 0.5f;
    if (entries.empty() || !(slowestSpeed * samplePeriod > cellSize))
        return;
    const float slowest = cellSize / samplePeriod;
    const auto restingIn = [&](const irr::core::vector3df& frame) {
        unsigned resting = 0;
        for (const Entry& e : entries) {
            const float vx = e.velocity.X - frame.X, vz = e.velocity.Z - frame.Z;
            resting += vx * vx + e.velocity.Y * e.velocity.Y + vz * vz <= slowest * slowest;
        }
        return resting;
    };
    const irr::core::vector3df first = entries.front().velocity, middle = entries[entries.size() / 2].velocity;
    const unsigned byFirst = restingIn(first);
    const unsigned byMiddle = byFirst == entries.size() ? 0 : restingIn(middle);
    const irr::core::vector3df& frame = byMiddle > byFirst ? middle : first;
    if (!std::isfinite(frame.X) || !std::isfinite(frame.Z))
        return;
    frameX = frame.X;
    frameZ = frame.Z;
    frameFlight = (std::abs(frameX) + std::abs(frameZ)) * samplePeriod;
}

// Files the sampled entries by the bucket of their cell.
void CollisionGrid::fileByCell()
{
    const unsigned buckets = bucketCountFor(entries.size());
    const unsigned words = buckets / 64;
    bucketMask = buckets - 1;
    filledBuckets.assign(words, 0);
    entryRank.resize(entries.size());
    cellScratch.resize(entries.size());
    // The bounds in locals: the stores below would otherwise make the compiler keep them in memory.
    long long x0 = collision_grid_detail::outermostCell, z0 = x0, x1 = -x0, z1 = -x0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const long long cx = cellFloor(e.position.X * inverseCell), cz = cellFloor(e.position.Z * inverseCell);
        cellScratch[i] = Cell{cx, cz};
        x0 = std::min(x0, cx);
        x1 = std::max(x1, cx);
        z0 = std::min(z0, cz);
        z1 = std::max(z1, cz);
        const unsigned b = bucketOf(cx, cz);
        entryRank[i] = b;
        filledBuckets[b >> 6] |= 1ull << (b & 63);
    }
    filedX0 = x0;
    filedX1 = x1;
    filedZ0 = z0;
    filedZ1 = z1;
    filledBefore.resize(words);
    unsigned filled = 0;
    for (unsigned w = 0; w < words; ++w) {
        filledBefore[w] = filled;
        filled += bitCount(filledBuckets[w]);
    }
    // A counting sort of the entries by filled bucket: each bucket's entries end up together, in one flat array.
    filledStart.assign(filled + 1, 0);
    for (unsigned& r : entryRank) {
        const unsigned b = r, bit = b & 63;
        r = filledBefore[b >> 6] + bitCount(filledBuckets[b >> 6] & ((1ull << bit) - 1));
        ++filledStart[r + 1];
    }
    for (unsigned k = 0; k < filled; ++k)
        filledStart[k + 1] += filledStart[k];
    scratch.resize(entries.size());
    filedRank.resize(entries.size());
    filedCell.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const unsigned to = filledStart[entryRank[i]]++;
        scratch[to] = entries[i];
        filedRank[to] = entryRank[i];
        filedCell[to] = cellScratch[i];
    }
    // The scatter moved each start to its bucket's end: shift back by one bucket.
    for (unsigned k = filled; k > 0; --k)
        filledStart[k] = filledStart[k - 1];
    filledStart[0] = 0;
    entries.swap(scratch);
    noteLoneEntries();
}

// A search by an object sampled at `entry`, made while the object is still within the 3 x 3 cells around its
// sampled one and no wider, and before the sample is stale, sees another entry only when its prediction comes
// within reach plus the prediction's error (at most the margin) plus the lag (at most the margin) of the object.
// The object is then within two cells of its sample on each axis of the plane, and the prediction on the other
// entry's line of flight, at most a sample period of its velocity before or after its sample: what is farther
// apart than all that on the plane is never near. (A fast entry filed in a bucket that a far cell shares would
// otherwise reach every entry of the crowd around it.)
bool CollisionGrid::mayReach(const Entry& other, const Entry& entry) const
{
    const float dx = entry.position.X - other.position.X, dz = entry.position.Z - other.position.Z;
    // The other entry's flight in the cells' frame.
    const float vx = (other.velocity.X - frameX) * samplePeriod, vz = (other.velocity.Z - frameZ) * samplePeriod;
    // Most entries are farther on one axis than the flight and a looser reach together (the sum of the radii
    // bounds the root of the sum of their squares): no root and no division for those.
    const float loose = (std::abs(other.radius) + std::abs(entry.radius)) * 1.001f + 2.f * margin +
                        3.f * cellSize + 2.f +
                        2e-6f * (std::abs(other.position.X) + std::abs(other.position.Z) + std::abs(entry.position.X) +
                                 std::abs(entry.position.Z) + std::abs(vx) + std::abs(vz) + frameFlight);
    if (std::abs(dx) >= std::abs(vx) + loose || std::abs(dz) >= std::abs(vz) + loose)
        return false;
    // The point of the flight nearest the entry: a fraction of the period's flight from -1 to 1.
    const float flightSQ = vx * vx + vz * vz;
    float along = flightSQ > 0 ? (dx * vx + dz * vz) / flightSQ : 0.f;
    along = std::clamp(along, -1.f, 1.f);
    const float ex = dx - vx * along, ez = dz - vz * along;
    // The places are rounded where they are large: a few steps of a float's precision at these magnitudes.
    const float rounding = (std::abs(other.position.X) + std::abs(other.position.Z) + std::abs(entry.position.X) +
                            std::abs(entry.position.Z) + std::abs(vx) + std::abs(vz) + frameFlight) *
                           1e-6f;
    const float reach = std::sqrt(other.radius * other.radius + entry.radius * entry.radius) + 2.f * margin +
                        2.f * std::sqrt(2.f) * cellSize + 1.f + rounding;
    // Not a number anywhere counts as near.
    return !(ex * ex + ez * ez >= reach * reach);
}

// An entry is alone when no other entry in the buckets of the 3 x 3 cells around its own (those of other cells
// that share the buckets too) and no wide entry may come near it before the next sample.
void CollisionGrid::noteLoneEntries()
{
    constexpr unsigned long long hashX = 0x9E3779B97F4A7C15ull, hashZ = 0xC2B2AE3D27D4EB4Full; // as bucketOf
    // For each wide entry, how far from it on each axis mayReach's first test turns away every filed entry: the
    // test with the largest radius and the largest distance from the centre of any of them, and a unit to spare
    // for rounding. Most entries are farther than that from every planet, and need no call for any.
    wideReach.clear();
    if (!wide.empty()) {
        float largestRadius = 0, farthest = 0;
        for (const Entry& e : entries) {
            largestRadius = std::max(largestRadius, std::abs(e.radius));
            farthest = std::max(farthest, std::abs(e.position.X) + std::abs(e.position.Z));
        }
        for (const Entry& w : wide) {
            const float vx = (w.velocity.X - frameX) * samplePeriod, vz = (w.velocity.Z - frameZ) * samplePeriod;
            const float loose = (std::abs(w.radius) + largestRadius) * 1.001f + 2.f * margin + 3.f * cellSize + 2.f +
                                2e-6f * (std::abs(w.position.X) + std::abs(w.position.Z) + farthest + std::abs(vx) +
                                         std::abs(vz) + frameFlight);
            const float slack = loose * 1e-3f + 1.f;
            wideReach.push_back(std::abs(vx) + loose + slack);
            wideReach.push_back(std::abs(vz) + loose + slack);
        }
    }
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        // An entry that crosses a cell or more a sample period leaves the 3 x 3 cells around its own before the
        // sample is stale (and then searches in full): it is marked over its flight instead, as a search tries
        // after finding nothing. A flight too long to mark at all is left to that try (it may have left the crowd).
        // Speeds and flights are those in the cells' frame.
        const float speed = frameSpeed(e);
        if (!(speed * samplePeriod <= cellSize)) {
            if (speed * samplePeriod <= 16.f * cellSize)
                noteLoneFlight(*e.object, e.position.X * inverseCell - 0.5f, e.position.Z * inverseCell - 0.5f,
                               samplePeriod);
            continue;
        }
        const long long cx = filedCell[n].x, cz = filedCell[n].z;
        // Cells far out are left to the full search: the bounds of the mark are exact as floats up to here.
        if (cx < -(1ll << 22) || cx > (1ll << 22) || cz < -(1ll << 22) || cz > (1ll << 22))
            continue;
        // Its own cell's bucket is the one it was filed in.
        bool reached = false;
        for (unsigned i = filledStart[filedRank[n]], end = filledStart[filedRank[n] + 1]; i < end; ++i)
            if (entries[i].object != e.object && mayReach(entries[i], e)) {
                reached = true;
                break;
            }
        if (reached)
            continue;
        // The products of the three columns and three rows around the cell, combined below as bucketOf does.
        unsigned long long hx[3], hz[3];
        for (int k = 0; k < 3; ++k) {
            hx[k] = static_cast<unsigned long long>(cx - 1 + k) * hashX;
            hz[k] = static_cast<unsigned long long>(cz - 1 + k) * hashZ;
        }
        // Mostly the buckets of the eight cells around are all empty: one test of their bits together first.
        unsigned long long anyFilled = 0;
        for (int x = 0; x < 3; ++x)
            for (int z = 0; z < 3; ++z) {
                const unsigned b = unsigned((hx[x] ^ hz[z]) >> 32) & bucketMask;
                anyFilled |= (x == 1 && z == 1) ? 0 : filledBuckets[b >> 6] >> (b & 63);
            }
        for (int x = 0; x < 3 && !reached && (anyFilled & 1); ++x)
            for (int z = 0; z < 3 && !reached; ++z) {
                unsigned begin, end;
                if ((x == 1 && z == 1) || !bucketEntries(unsigned((hx[x] ^ hz[z]) >> 32) & bucketMask, begin, end))
                    continue;
                for (unsigned i = begin; i < end; ++i)
                    if (entries[i].object != e.object && mayReach(entries[i], e)) {
                        reached = true;
                        break;
                    }
            }
        if (reached)
            continue;
        for (std::size_t k = 0; k < wide.size(); ++k) {
            const Entry& w = wide[k];
            // Not a number in either distance goes on to mayReach, which counts it as near.
            if (std::abs(e.position.X - w.position.X) >= wideReach[2 * k] ||
                std::abs(e.position.Z - w.position.Z) >= wideReach[2 * k + 1])
                continue;
            if (w.object != e.object && mayReach(w, e)) {
                reached = true;
                break;
            }
        }
        if (!reached)
            lone[e.childIndex] =
                Lone{e.object, float(cx - 1), float(cx + 1), float(cz - 1), float(cz + 1), e.radius, false};
    }
}

// The flight is predicted from the object's position and velocity now up to the oldest age the sample serves, and
// covered by the box of cells around it with half a cell to spare on each side. A search reads buckets only from
// cells [filed - 1, filed + 1) on each axis, so a box beyond those on one axis reads none; a wide entry is near only
// within its radius, the searcher's, the prediction's error and the lag (each of the last two at most the margin)
// of its predicted place, which lies on its flight within the sample's period of its sampled place. Every search inside the box would end
// as this one did, finding nothing, for as long as the sample serves.
void CollisionGrid::noteLoneFlight(const generic_object& object, float cellsX, float cellsZ, float remaining)
{
    const unsigned index = object.getChildIndex();
    if (index >= lone.size() || (lone[index].object == &object && lone[index].flight))
        return;
    // Tried: a failure is not tried again (not a number lies in no box), except for a flight over too many cells
    // of the crowd, which may yet leave it.
    const Lone before = lone[index];
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    lone[index] = Lone{&object, none, none, none, none, 0.f, true};
    remaining = std::max(remaining, 0.f);
    const float aheadX = cellsX + (object.velocity.X - frameX) * remaining * inverseCell,
                aheadZ = cellsZ + (object.velocity.Z - frameZ) * remaining * inverseCell;
    const float lowX = std::min(cellsX, aheadX) - 0.5f, highX = std::max(cellsX, aheadX) + 0.5f;
    const float lowZ = std::min(cellsZ, aheadZ) - 0.5f, highZ = std::max(cellsZ, aheadZ) + 0.5f;
    // The bounds of cells are exact as floats up to here; beyond, the full search.
    constexpr float exact = float(1 << 22);
    if (!(std::abs(lowX) < exact && std::abs(highX) < exact && std::abs(lowZ) < exact && std::abs(highZ) < exact))
        return;
    // A box beside the filed cells on one axis makes every search from it read no bucket; any other, the buckets
    // of the cells its searches read, whose entries are then tested as the wide ones.
    bool readsBuckets = false;
    if (!entries.empty() && filedX0 > -(1ll << 22) && filedX1 < (1ll << 22) && filedZ0 > -(1ll << 22) &&
        filedZ1 < (1ll << 22)) {
        const bool besideX = highX <= float(filedX0 - 1) || lowX >= float(filedX1 + 1);
        const bool besideZ = highZ <= float(filedZ0 - 1) || lowZ >= float(filedZ1 + 1);
        readsBuckets = !besideX && !besideZ;
    } else if (!entries.empty()) {
        return;
    }
    // The box in the system's units, a unit wider for rounding.
    const float x0 = (lowX + 0.5f) * cellSize - 1.f, x1 = (highX + 0.5f) * cellSize + 1.f;
    const float z0 = (lowZ + 0.5f) * cellSize - 1.f, z1 = (highZ + 0.5f) * cellSize + 1.f;
    // Whether the entry's prediction may come near a search from the box: it lies on its flight within the sample's
    // period of its sampled place, and counts as near within the radii, the prediction's error and the lag (each of
    // the last two at most the margin).
    const auto comesNear = [&](const Entry& w) {
        if (w.object == &object)
            return false;
        // Ages run up to the sample's period either way (a clock set back makes them negative); the flight is the
        // one in the cells' frame.
        const float fx = std::abs(w.velocity.X - frameX) * samplePeriod;
        const float fz = std::abs(w.velocity.Z - frameZ) * samplePeriod;
        const float wx0 = w.position.X - fx, wx1 = w.position.X + fx;
        const float wz0 = w.position.Z - fz, wz1 = w.position.Z + fz;
        const float rounding = (std::abs(w.position.X) + std::abs(w.position.Z) + std::abs(x0) + std::abs(x1) +
                                std::abs(z0) + std::abs(z1) + std::abs(w.velocity.X) + std::abs(w.velocity.Z) +
                                frameFlight) *
                               1e-6f;
        const float reach = std::abs(w.radius) + std::abs(object.radius) + 2.f * margin + 1.f + rounding;
        // Not a number anywhere counts as near.
        return !(wx1 + reach <= x0 || wx0 - reach >= x1 || wz1 + reach <= z0 || wz0 - reach >= z1);
    };
    // A search from cell coordinates in [low, high) reads the cells from the floor of low to the floor of high plus
    // one on each axis. A flight over many cells is left to the full search: reading them all would cost more than
    // the searches a mark saves.
    long long cx0 = 0, cx1 = -1, cz0 = 0, cz1 = -1;
    if (readsBuckets) {
        cx0 = cellFloor(lowX), cx1 = cellFloor(highX) + 1;
        cz0 = cellFloor(lowZ), cz1 = cellFloor(highZ) + 1;
        if ((cx1 - cx0 + 1) * (cz1 - cz0 + 1) > maxFlightCells) {
            lone[index] = before;
            return;
        }
    }
    for (const Entry& w : wide)
        if (comesNear(w))
            return;
    if (readsBuckets) {
        // As bucketOf, with the products of the rows worked out once.
        unsigned long long rows[maxFlightCells];
        for (long long cz = cz0; cz <= cz1; ++cz)
            rows[cz - cz0] = static_cast<unsigned long long>(cz) * 0xC2B2AE3D27D4EB4Full;
        for (long long cx = cx0; cx <= cx1; ++cx) {
            const unsigned long long column = static_cast<unsigned long long>(cx) * 0x9E3779B97F4A7C15ull;
            for (long long cz = cz0; cz <= cz1; ++cz) {
                const unsigned b = unsigned((column ^ rows[cz - cz0]) >> 32) & bucketMask;
                if (!((filledBuckets[b >> 6] >> (b & 63)) & 1))
                    continue;
                unsigned begin, end;
                bucketEntries(b, begin, end);
                for (unsigned i = begin; i < end; ++i)
                    if (comesNear(entries[i]))
                        return;
            }
        }
    }
    lone[index] = Lone{&object, lowX, highX, lowZ, highZ, object.radius, true};
}
