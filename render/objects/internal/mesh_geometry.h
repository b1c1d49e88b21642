// The box and plane tests that picking and aiming use: axis-aligned boxes in world space, so no per-triangle work.
#pragma once
#include <irrlicht/aabbox3d.h>
#include <irrlicht/plane3d.h>
#include <irrlicht/vector3d.h>

// Whether the segment s-e passes through the box (its ends inside count).
bool segmentIntersectsBox(const irr::core::vector3df& s, const irr::core::vector3df& e,
                          const irr::core::aabbox3df& box);
// The separating-axis test of a segment given by its mid-point, unit direction and half-length against a box.
bool segmentBoxOverlap(const irr::core::vector3df& mid, const irr::core::vector3df& unit,
                       const irr::core::aabbox3df& box, float halfLength);
// Where the segment s-e crosses the plane: false when it runs parallel to it or crosses outside the segment.
bool segmentPlaneIntersection(const irr::core::vector3df& s, const irr::core::vector3df& e,
                              const irr::core::plane3df& plane, irr::core::vector3df& point);
// Where the way from `target` to `centre` first enters the box: the face crossing nearest to `target`, or `centre`
// when it crosses none (a target inside the box).
irr::core::vector3df boxSurfacePoint(const irr::core::vector3df& target, const irr::core::vector3df& centre,
                                     const irr::core::aabbox3df& box);
