// The pick index of a group's children: a coarse grid of columns over the plane, each with a sphere around what its
// children reach.
#include "render/objects/internal/pick_index.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/objects/graphics_object.h"

using namespace irr;

namespace {

constexpr float childrenPerColumn = 32.f; // on average
constexpr uint32_t unplaced = std::numeric_limits<uint32_t>::max();

struct Segment {
    core::vector3df start, unit;
    float length, tolerance;
};

// Whether the segment comes near enough to the sphere for what lies within it to change the query. Room is left for
// rounding: the children's own tests compute the same distances along another path.
bool reaches(const Segment& g, const PickIndex::Sphere& b)
{
    const float wx = b.x - g.start.X, wy = b.y - g.start.Y, wz = b.z - g.start.Z;
    const float t = std::clamp(g.unit.X * wx + g.unit.Y * wy + g.unit.Z * wz, 0.f, g.length);
    const float dx = wx - g.unit.X * t, dy = wy - g.unit.Y * t, dz = wz - g.unit.Z * t;
    const float reach = b.fixed + (t + b.scaled) * g.tolerance;
    const float within = reach + 1e-4f * (t + reach) + 1e-3f;
    return dx * dx + dy * dy + dz * dz <= within * within;
}

bool isFinite(const PickIndex::Sphere& e)
{
    return std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z) && std::isfinite(e.fixed) &&
           std::isfinite(e.scaled);
}

// Grown with room to spare: the list's length wanders as ships come and go, and a rebuild at most a little longer
// than the last allocates nothing.
template <class T>
void sizeTo(std::vector<T>& list, size_t n)
{
    if (n > list.capacity())
        list.reserve(n + n / 4 + 64);
    list.resize(n);
}

void prefetchLines(const void* at)
{
    __builtin_prefetch(at);
    __builtin_prefetch(static_cast<const char*>(at) + 64);
}

} // namespace

void PickIndex::rebuild(const graphicsObject& owner)
{
    readChildren(owner.children);
    sortIntoColumns();
    count = owner.children.size();
    if (count > picked.capacity())
        picked.reserve(count + count / 4 + 64); // a pick never grows it
    removalsSeen = owner.childRemovals;
    stale.store(false, std::memory_order_relaxed);
}

// Each child and its node are a cache miss or two: they are asked for some children ahead.
void PickIndex::readChildren(const std::vector<graphicsObject*>& children)
{
    constexpr size_t ahead = 8;
    const size_t n = children.size();
    sizeTo(read, n);
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 * ahead < n)
            prefetchLines(children[i + 2 * ahead]);
        if (i + ahead < n)
            prefetchLines(children[i + ahead]->getNode());
        const core::vector3df c = children[i]->getNode()->getAbsolutePosition();
        Sphere& e = read[i];
        e.x = c.X;
        e.y = c.Y;
        e.z = c.Z;
        children[i]->pickReach(e.fixed, e.scaled);
    }
}

// A counting sort by column keeps the children's order within each column.
void PickIndex::sortIntoColumns()
{
    const size_t n = read.size();
    float minX = std::numeric_limits<float>::max(), minZ = minX, maxX = -minX, maxZ = -minX;
    size_t placed = 0;
    for (const Sphere& e : read)
        if (isFinite(e)) {
            minX = std::min(minX, e.x);
            maxX = std::max(maxX, e.x);
            minZ = std::min(minZ, e.z);
            maxZ = std::max(maxZ, e.z);
            ++placed;
        }
    const int side = std::max(1, int(std::sqrt(float(placed) / childrenPerColumn)));
    const float perX = float(side) / std::max(maxX - minX, 1.f), perZ = float(side) / std::max(maxZ - minZ, 1.f);
    const float last = float(side - 1);
    sizeTo(columns, size_t(side) * size_t(side));
    std::fill(columns.begin(), columns.end(), Column{{0, 0, 0, 0, 0}, 0, 0});
    sizeTo(columnOf, n);
    always.clear();
    for (size_t i = 0; i < n; ++i) {
        const Sphere& e = read[i];
        if (!isFinite(e)) {
            columnOf[i] = unplaced;
            always.push_back(uint32_t(i));
            continue;
        }
        const int cx = int(std::clamp((e.x - minX) * perX, 0.f, last));
        const int cz = int(std::clamp((e.z - minZ) * perZ, 0.f, last));
        columnOf[i] = uint32_t(cz * side + cx);
        ++columns[columnOf[i]].end;
    }
    uint32_t at = 0;
    for (Column& column : columns) {
        const uint32_t size = column.end;
        column.begin = column.end = at; // `end` is the filling cursor until the entries are in
        at += size;
    }
    sizeTo(entries, placed);
    sizeTo(childAt, placed);
    for (size_t i = 0; i < n; ++i) {
        if (columnOf[i] == unplaced)
            continue;
        const uint32_t k = columns[columnOf[i]].end++;
        entries[k] = read[i];
        childAt[k] = uint32_t(i);
    }
    // Each column's sphere: centred in the box of its children's centres, reaching as far as the farthest reach
    // (a child r from the centre that reaches f + (t + s) x tolerance adds r to both).
    for (Column& column : columns) {
        if (column.begin == column.end)
            continue;
        core::aabbox3df box(core::vector3df(entries[column.begin].x, entries[column.begin].y, entries[column.begin].z));
        for (uint32_t k = column.begin; k < column.end; ++k)
            box.addInternalPoint(entries[k].x, entries[k].y, entries[k].z);
        const core::vector3df centre = box.getCenter();
        float fixed = 0, scaled = 0;
        for (uint32_t k = column.begin; k < column.end; ++k) {
            const Sphere& e = entries[k];
            const float r = centre.getDistanceFrom({e.x, e.y, e.z});
            fixed = std::max(fixed, r + e.fixed);
            scaled = std::max(scaled, r + e.scaled);
        }
        // Rounded up for the rounding of the distances just taken.
        column.bound = {centre.X, centre.Y, centre.Z, fixed * 1.0001f + 1e-3f, scaled * 1.0001f + 1e-3f};
    }
}

void PickIndex::offer(const graphicsObject& owner, RayPickQuery& query)
{
    const std::vector<graphicsObject*>& children = owner.children;
    // Children are only appended or erased: while none has left, the first `count` are those indexed.
    if (stale.load(std::memory_order_relaxed) || owner.childRemovals != removalsSeen || children.size() < count)
        rebuild(owner);
    Segment segment;
    segment.start = query.start;
    const core::vector3df along = query.end - query.start;
    segment.length = along.getLength();
    segment.unit = segment.length > 0 ? along / segment.length : core::vector3df();
    segment.tolerance = query.tolerance;
    picked.clear();
    for (const Column& column : columns) {
        if (column.begin == column.end || !reaches(segment, column.bound))
            continue;
        for (uint32_t k = column.begin; k < column.end; ++k)
            if (reaches(segment, entries[k]))
                picked.push_back(childAt[k]);
    }
    picked.insert(picked.end(), always.begin(), always.end());
    std::sort(picked.begin(), picked.end()); // offered in the children's order: ties go to the first, as ever
    for (uint32_t i : picked)
        children[i]->pickRay(query);
    for (size_t i = count; i < children.size(); ++i)
        children[i]->pickRay(query);
}
