// The galaxy's direct children (its systems and everything in deep space, tens of thousands in a large galaxy) as a
// pick by ray sees them: each child's centre and how near it a segment must pass to reach it, packed and sorted into
// columns of a coarse grid over the galaxy's plane, each column with a sphere around what its children reach. A
// pick tests the columns, then the children of the columns the segment passes near, and offers the children it
// passes near enough to the query in the children's order, so the result (ties included) is what offering every
// child would give, at the cost of what the segment can reach.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

struct RayPickQuery;
class graphicsObject;

class PickIndex {
public:
    // Offers the owner's children to the query: the indexed ones the segment comes near enough to, then every child
    // added after the index was made, all in the children's order. The index is made again first when it was marked
    // stale or a child has left the list since. Under the render lock; allocates nothing once its arrays have grown.
    void offer(const graphicsObject& owner, RayPickQuery& query);
    // The children's nodes moved or their reach changed: the next pick makes the index again. Any thread (a system
    // updated on the render-group thread may change its radius).
    void invalidate() { stale.store(true, std::memory_order_relaxed); }

    // A centre and a reach: a segment can reach what lies within `fixed` + (distance along it + `scaled`) x the
    // query's tolerance of `x, y, z`.
    struct Sphere {
        float x, y, z, fixed, scaled;
    };

private:
    void rebuild(const graphicsObject& owner);
    void readChildren(const std::vector<graphicsObject*>& children);
    void sortIntoColumns();
    struct Column {
        Sphere bound; // around every child's reach in the column
        uint32_t begin, end;
    };

    std::vector<Sphere> read;       // in the children's order, as read (kept for its room)
    std::vector<Sphere> entries;    // sorted by column
    std::vector<uint32_t> childAt;  // the child index of each entry
    std::vector<Column> columns;
    std::vector<uint32_t> always;   // children that cannot say how far they reach: offered to every query
    std::vector<uint32_t> columnOf; // scratch of the sort
    std::vector<uint32_t> picked;   // scratch of a pick: the child indices to offer
    size_t count = 0;               // children indexed: the first `count` of the list
    unsigned removalsSeen = 0;
    std::atomic<bool> stale{true};
};
