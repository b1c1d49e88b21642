// Closed-form interception of a moving object: the real roots of polynomials up to the fourth degree.
#pragma once
#include <array>

#include "universe/generic_object.h"

// Real roots of c[0] + c[1] x + ... + c[degree] x^degree, found in closed form (no iteration, no allocation).
struct RealRoots {
    std::array<double, 4> value{};
    int count = 0;
};

// Ferrari's method over the resolvent cubic; a vanishing leading coefficient falls back to the lower degree.
RealRoots solveQuartic(double c4, double c3, double c2, double c1, double c0);
// The trigonometric form for three real roots, Cardano's formula for one.
RealRoots solveCubic(double c3, double c2, double c1, double c0);

// Seconds until a pursuer with acceleration `a` can meet `aimed`: the smallest non-negative real root of
// |dP + dV t + A t^2 / 2|^2 = (a t^2 / 4)^2 in its expanded form, 0 when there is none. 0 as well unless the
// aimed object has a mover that can move and is not orbiting (then it keeps still or follows its orbit).
float interceptTime(const generic_object& object, const generic_object& aimed, float a);
// The same for the aimed object's motion as the pursuer's tick sees it (see generic_object::seenMotion).
float interceptTime(const generic_object& object, const generic_object::SeenMotion& aimed, float a);
