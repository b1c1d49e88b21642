// The packed pick index of a group's children.
#include "render/objects/pick_index.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "render/objects/graphics_object.h"

using namespace irr;

void PickIndex::rebuild(const graphicsObject& owner)
{
    const std::vector<graphicsObject*>& children = owner.children;
    count = children.size();
    x.resize(count); // the arrays keep their room: once grown, a rebuild allocates nothing
    y.resize(count);
    z.resize(count);
    fixed.resize(count);
    scaled.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const core::vector3df c = children[i]->getNode()->getAbsolutePosition();
        x[i] = c.X;
        y[i] = c.Y;
        z[i] = c.Z;
        children[i]->pickReach(fixed[i], scaled[i]);
    }
    removalsSeen = owner.childRemovals;
    stale.store(false, std::memory_order_relaxed);
}

void PickIndex::offer(const graphicsObject& owner, RayPickQuery& query)
{
    const std::vector<graphicsObject*>& children = owner.children;
    // Children are only appended or erased: while none has left, the first `count` are those indexed.
    if (stale.load(std::memory_order_relaxed) || owner.childRemovals != removalsSeen || children.size() < count)
        rebuild(owner);
    const core::vector3df s = query.start;
    const core::vector3df along = query.end - s;
    const float length = along.getLength();
    const core::vector3df u = length > 0 ? along / length : core::vector3df();
    const float tolerance = query.tolerance;
    for (size_t i = 0; i < count; ++i) {
        // The segment's point nearest the centre, as the children's own tests find it.
        const float wx = x[i] - s.X, wy = y[i] - s.Y, wz = z[i] - s.Z;
        const float t = std::clamp(u.X * wx + u.Y * wy + u.Z * wz, 0.f, length);
        const float dx = wx - u.X * t, dy = wy - u.Y * t, dz = wz - u.Z * t;
        const float reach = fixed[i] + (t + scaled[i]) * tolerance;
        // Room for rounding: the child's test computes the same distances along another path.
        const float within = reach + 1e-4f * (t + reach) + 1e-3f;
        if (dx * dx + dy * dy + dz * dz <= within * within)
            children[i]->pickRay(query);
    }
    for (size_t i = count; i < children.size(); ++i)
        children[i]->pickRay(query);
}
