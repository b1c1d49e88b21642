// The galaxy's direct children (its systems and everything in deep space, tens of thousands in a large galaxy) as a
// pick by ray sees them, packed: each child's centre and how near it a segment must pass to reach it, in the
// children's order. A hover pick then reads one flat array instead of every child object and its scene node, and
// offers to the query only the children the segment passes near enough, in their order, so the result (ties
// included) is what offering every child would give.
#pragma once
#include <atomic>
#include <cstddef>
#include <vector>

struct RayPickQuery;
class graphicsObject;

class PickIndex {
public:
    // Offers the owner's children to the query: the indexed ones the segment comes near enough to, then every child
    // added after the index was made. The index is made again first when it was marked stale or a child has left the
    // list since. Under the render lock.
    void offer(const graphicsObject& owner, RayPickQuery& query);
    // The children's nodes moved or their reach changed: the next pick makes the index again. Any thread (a system
    // updated on the render-group thread may change its radius).
    void invalidate() { stale.store(true, std::memory_order_relaxed); }
    // Children in the index (tests).
    size_t indexed() const { return count; }

private:
    void rebuild(const graphicsObject& owner);

    // One entry per indexed child: its node's absolute position, and its reach (`graphicsObject::pickReach`).
    std::vector<float> x, y, z, fixed, scaled;
    size_t count = 0;
    unsigned removalsSeen = 0;
    std::atomic<bool> stale{true};
};
