// A system's collision table: sampling the children into cells, and the prediction that lets a sample serve a while.
#include "universe/internal/collision_grid.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float smallestMargin = 8.f;
// A push changes a speed by at most 4 units per second of step; any steering is covered by the acceleration
// sampled, but an object may start to accelerate after the sample: that much is assumed of every object.
constexpr float assumedAcceleration = 50.f;
constexpr float assumedSpeedChange = 4.f;
constexpr long long outermostCell = 1ll << 40;

unsigned bucketCountFor(std::size_t entries)
{
    // Four buckets an entry: few cells share a bucket, so that few entries count as near that are not.
    unsigned n = 16;
    while (n < 4 * entries)
        n *= 2;
    return n;
}
} // namespace

long long CollisionGrid::cellFloor(float cells)
{
    if (!(cells > -float(outermostCell)))
        return -outermostCell;
    if (!(cells < float(outermostCell)))
        return outermostCell;
    return static_cast<long long>(std::floor(cells));
}

unsigned CollisionGrid::bucketOf(long long cellX, long long cellZ) const
{
    const unsigned long long h = static_cast<unsigned long long>(cellX) * 0x9E3779B97F4A7C15ull ^
                                 static_cast<unsigned long long>(cellZ) * 0xC2B2AE3D27D4EB4Full;
    return unsigned(h >> 32) & bucketMask;
}

// The clock says how old the sample is while the game runs; the steps of the ticks say it where nothing sets the
// clock (an object ticked on its own).
void CollisionGrid::noteTick(const generic_object& object, float dt, double now)
{
    if (&object == pacer)
        stepsAge += dt;
    ++reports;
    clockAge = float(now - sampledAt);
}

// How far an entry may now be from where its sample predicts it.
static float predictionError(float fastest, float age)
{
    const float a = std::max(fastest, assumedAcceleration);
    return 0.5f * a * age * age + assumedSpeedChange * age + 0.5f;
}

bool CollisionGrid::stale() const
{
    const float age = std::max(stepsAge, std::abs(clockAge));
    const std::size_t sampled = entries.size() + wide.size();
    return !(age < samplePeriod) || predictionError(fastest, age) > margin || reports > 8 * sampled + 8;
}

bool CollisionGrid::near(const Entry& entry, const irr::core::vector3df& at, float radius, float dt) const
{
    const float age = std::max(stepsAge, clockAge);
    const irr::core::vector3df predicted = entry.position + entry.velocity * age;
    // The lag of an object not yet moved this tick counts up to what the cells cover: beyond, the cells would not
    // have filed it near anyway, and a fast object would otherwise be confirmed (touched) by every search.
    const float lag = std::min(entry.speed * dt, margin);
    const float reach = std::sqrt(entry.radius * entry.radius + radius * radius) + predictionError(fastest, age) + lag;
    return predicted.getDistanceFromSQ(at) < reach * reach;
}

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
    fastest = 0;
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
        fastest = std::max(fastest, child->acceleration.getLength());
    }
    // Half a cell holds the widest reach (two of the widest objects) and the margin for the prediction's error.
    const float widestReach = std::sqrt(2.f) * widest;
    margin = std::max(smallestMargin, widestReach);
    cellSize = 2.f * (widestReach + margin);
    inverseCell = 1.f / cellSize;
    pacer = &by;
    reports = 0;
    sampledAt = now;
    stepsAge = 0;
    clockAge = 0;
    lone.assign(children.size(), Lone{nullptr, 0, 0, 0.f});
    fileByCell();
}

// A counting sort of the entries by bucket: each bucket's entries end up together, in one flat array.
void CollisionGrid::fileByCell()
{
    const unsigned buckets = bucketCountFor(entries.size());
    bucketMask = buckets - 1;
    bucketStart.assign(buckets + 1, 0);
    entryBucket.resize(entries.size());
    filedX0 = filedZ0 = outermostCell;
    filedX1 = filedZ1 = -outermostCell;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const long long cx = cellFloor(e.position.X * inverseCell), cz = cellFloor(e.position.Z * inverseCell);
        filedX0 = std::min(filedX0, cx);
        filedX1 = std::max(filedX1, cx);
        filedZ0 = std::min(filedZ0, cz);
        filedZ1 = std::max(filedZ1, cz);
        entryBucket[i] = bucketOf(cx, cz);
        ++bucketStart[entryBucket[i] + 1];
    }
    for (unsigned b = 0; b < buckets; ++b)
        bucketStart[b + 1] += bucketStart[b];
    scratch.resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        scratch[bucketStart[entryBucket[i]]++] = entries[i];
    // The scatter moved each start to its bucket's end: shift back by one bucket.
    for (unsigned b = buckets; b > 0; --b)
        bucketStart[b] = bucketStart[b - 1];
    bucketStart[0] = 0;
    entries.swap(scratch);
    noteLoneEntries();
}

// A search by an object sampled at `entry`, made while the object is still within the 3 x 3 cells around its
// sampled one and no wider, and before the sample is stale, sees another entry only when its prediction comes
// within reach plus the prediction's error (at most the margin) plus the lag (at most the margin) of the object.
// The object is then within two cells of its sample on each axis of the plane, and the prediction within the
// other entry's speed times the sample period of its sample: what is farther apart than all that on the plane is
// never near.
bool CollisionGrid::mayReach(const Entry& other, const Entry& entry) const
{
    const float reach = std::sqrt(other.radius * other.radius + entry.radius * entry.radius) + 2.f * margin +
                        other.speed * samplePeriod + 2.f * std::sqrt(2.f) * cellSize + 1.f;
    const float dx = other.position.X - entry.position.X, dz = other.position.Z - entry.position.Z;
    // Not a number anywhere counts as near.
    return !(dx * dx + dz * dz >= reach * reach);
}

// An entry is alone when no other entry in the buckets of the 3 x 3 cells around its own (those of other cells
// that share the buckets too) and no wide entry may come near it before the next sample.
void CollisionGrid::noteLoneEntries()
{
    for (const Entry& e : entries) {
        const long long cx = cellFloor(e.position.X * inverseCell), cz = cellFloor(e.position.Z * inverseCell);
        // Cells far out (where the table clamps) are left to the full search.
        if (cx < -(1ll << 30) || cx > (1ll << 30) || cz < -(1ll << 30) || cz > (1ll << 30))
            continue;
        bool reached = false;
        for (long long x = cx - 1; x <= cx + 1 && !reached; ++x)
            for (long long z = cz - 1; z <= cz + 1 && !reached; ++z) {
                const unsigned b = bucketOf(x, z);
                for (unsigned i = bucketStart[b], end = bucketStart[b + 1]; i < end; ++i)
                    if (entries[i].object != e.object && mayReach(entries[i], e)) {
                        reached = true;
                        break;
                    }
            }
        if (reached)
            continue;
        for (const Entry& w : wide)
            if (w.object != e.object && mayReach(w, e)) {
                reached = true;
                break;
            }
        if (!reached)
            lone[e.childIndex] = Lone{e.object, int(cx), int(cz), e.radius};
    }
}
