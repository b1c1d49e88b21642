// The orbit camera's small arithmetic: angle wrapping, guarded normalising, the Hamilton product and the pan
// limit. Intermediate values in double, as the camera's rules are stated; stored values are floats.
#pragma once
#include <irrlicht/quaternion.h>
#include <irrlicht/vector3d.h>

#include <cmath>

#include "render/orbit_camera.h"

namespace camera_math {

// Into (-180, 180] by one step: callers only ever add less than a full turn.
inline double wrap(double x) { return x > 180 ? x - 360 : (x <= -180 ? x + 360 : x); }

inline bool nearZero(const irr::core::vector3df& v) { return std::fabs(double(v.getLengthSQ())) <= 1e-8; }

// To `length`, or unchanged when near zero: a zero direction must not become NaN.
inline irr::core::vector3df normalisedTo(const irr::core::vector3df& v, double length)
{
    if (nearZero(v))
        return v;
    const double scale = length / std::sqrt(double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z);
    return {float(v.X * scale), float(v.Y * scale), float(v.Z * scale)};
}

// t ⊗ r in Hamilton's order; the engine's operator* multiplies the other way round.
inline irr::core::quaternion hamilton(const irr::core::quaternion& t, const irr::core::quaternion& r)
{
    const double tw = t.W, tx = t.X, ty = t.Y, tz = t.Z, rw = r.W, rx = r.X, ry = r.Y, rz = r.Z;
    return irr::core::quaternion(float(tw * rx + tx * rw + ty * rz - tz * ry), float(tw * ry + ty * rw + tz * rx - tx * rz),
                                 float(tw * rz + tz * rw + tx * ry - ty * rx), float(tw * rw - tx * rx - ty * ry - tz * rz));
}

inline irr::core::quaternion angleAxis(double degrees, const irr::core::vector3df& axis)
{
    irr::core::quaternion q;
    q.fromAngleAxis(float(degrees * irr::core::DEGTORAD64), axis);
    return q;
}

// Keeps the destination on or inside the pan limit's sphere around the anchor (0: unbounded).
inline void clampToPanLimit(OrbitCamera& camera)
{
    const double limit = camera.panLimit;
    if (limit == 0 || nearZero(camera.destination))
        return;
    if (double(camera.destination.getLengthSQ()) > limit * limit)
        camera.destination = normalisedTo(camera.destination, limit);
}

} // namespace camera_math
