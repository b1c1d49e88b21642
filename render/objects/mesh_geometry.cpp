// Box and plane tests in 32-bit floats.
#include "render/objects/internal/mesh_geometry.h"

#include <cmath>

using namespace irr;

namespace {
// A vector no longer than about 1e-4 comes back unscaled; for a zero one the overlap test then
// asks only whether the midpoint lies in the box.
core::vector3df unitOrRaw(const core::vector3df& d)
{
    core::vector3df u = d;
    if (std::fabs(u.getLengthSQ()) > 1e-8f)
        u.normalize();
    return u;
}
} // namespace

// Separating-axis test for the segment with midpoint m, direction u and half-length h: one axis
// with a gap proves a miss. Touching counts as overlap.
bool segmentBoxOverlap(const core::vector3df& m, const core::vector3df& u, const core::aabbox3df& box, float h)
{
    const core::vector3df d = box.getCenter() - m;
    const core::vector3df x = box.getExtent() * 0.5f;
    using std::fabs;
    if (fabs(d.X) > fabs(u.X) * h + x.X || fabs(d.Y) > fabs(u.Y) * h + x.Y || fabs(d.Z) > fabs(u.Z) * h + x.Z)
        return false;
    // The cross axes need no half-length: the segment lies along u.
    if (fabs(u.Z * d.Y - u.Y * d.Z) > fabs(u.Z) * x.Y + fabs(u.Y) * x.Z)
        return false;
    if (fabs(u.X * d.Z - u.Z * d.X) > fabs(u.Z) * x.X + fabs(u.X) * x.Z)
        return false;
    return fabs(u.Y * d.X - u.X * d.Y) <= fabs(u.Y) * x.X + fabs(u.X) * x.Y;
}

bool segmentIntersectsBox(const core::vector3df& s, const core::vector3df& e, const core::aabbox3df& box)
{
    const float length = (s - e).getLength();
    return segmentBoxOverlap((s + e) * 0.5f, unitOrRaw(e - s), box, length * 0.5f);
}

// Parallel segments return false and leave `point` untouched, even when lying in the plane;
// otherwise `point` is written even if the result is false.
bool segmentPlaneIntersection(const core::vector3df& s, const core::vector3df& e, const core::plane3df& plane,
                              core::vector3df& point)
{
    const core::vector3df d = e - s;
    const float f = plane.Normal.dotProduct(d);
    if (f == 0)
        return false;
    const float t = -(plane.Normal.dotProduct(s) + plane.D) / f;
    point = s + d * t;
    const float span = d.getLengthSQ();
    // On the segment, neither end is farther away than its whole length. From X 0 to 10, a plane
    // at X = 4 gives t = 0.4 and squares 16 and 36 against 100; at X = 12, 144 fails.
    return span >= (point - s).getLengthSQ() && span >= (point - e).getLengthSQ();
}

// Nearest to `target` among the face crossings on the way to `centre`; without one, as when both
// points are strictly inside, `centre` itself is returned.
core::vector3df boxSurfacePoint(const core::vector3df& target, const core::vector3df& centre,
                                const core::aabbox3df& box)
{
    core::vector3df best = centre;
    float bestSquared = (target - centre).getLengthSQ();
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        const bool high = face % 2 == 1;
        core::vector3df normal(0, 0, 0);
        (axis == 0 ? normal.X : axis == 1 ? normal.Y : normal.Z) = high ? 1.f : -1.f;
        // MaxEdge lies on all three high faces and MinEdge on all three low ones, so either corner
        // fixes its plane. Face 3 is axis 1, high: the plane Y = MaxEdge.Y.
        const core::plane3df plane(high ? box.MaxEdge : box.MinEdge, normal);
        core::vector3df at;
        if (!segmentPlaneIntersection(target, centre, plane, at))
            continue;
        // On its own face's axis the point lies on the face: rounding must not put it a hair outside.
        const core::vector3df& edge = high ? box.MaxEdge : box.MinEdge;
        (axis == 0 ? at.X : axis == 1 ? at.Y : at.Z) = axis == 0 ? edge.X : axis == 1 ? edge.Y : edge.Z;
        const bool inside = at.X >= box.MinEdge.X && at.X <= box.MaxEdge.X && at.Y >= box.MinEdge.Y &&
                            at.Y <= box.MaxEdge.Y && at.Z >= box.MinEdge.Z && at.Z <= box.MaxEdge.Z;
        const float squared = (at - target).getLengthSQ();
        if (inside && squared < bestSquared) {
            best = at;
            bestSquared = squared;
        }
    }
    return best;
}
