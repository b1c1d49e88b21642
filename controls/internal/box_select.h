// The box selection's geometry and lists, open to the tests and the benchmark.
#pragma once
#include <irrlicht/position2d.h>
#include <irrlicht/vector3d.h>

#include <vector>

#include "foundation/oct_tree.h"

class generic_object;

// A point X is on the inner side when normal . X + d >= -1e-6.
struct BoxPlane {
    irr::core::vector3df normal;
    float d = 0;
};
// Near, far, then the four sides; the normals face inwards.
struct BoxFrustum {
    BoxPlane planes[6];
};

// The frustum of the rectangle between the ends of its top-left to bottom-right diagonal, through the camera.
BoxFrustum buildBoxFrustum(const irr::core::position2di& p1, const irr::core::position2di& p2);
// The object's centre inside every plane; `partial` also takes a centre outside by no more than the radius.
bool isInFrustum(const BoxFrustum& frustum, generic_object* object, bool partial);
// Appends the object to its list by owner and kind (an invisible foreign object to none).
void sortIntoBoxLists(generic_object* object);
// Every item of the tree that passes the frustum, appended to `out`.
void queryFrustum(const OctTree<generic_object>& tree, const BoxFrustum& frustum, bool partial,
                  std::vector<generic_object*>& out);
