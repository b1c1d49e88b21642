// The intercept time of a pursuer and the polynomial roots behind it.
#include "universe/internal/intercept.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "universe/generic_object.h"

namespace {

// Relative size under which a leading coefficient counts as 0 and the polynomial drops a degree.
constexpr double vanishing = 1e-12;

bool negligible(double lead, double a, double b, double c = 0, double d = 0)
{
    const double scale = std::max(std::max(std::fabs(a), std::fabs(b)), std::max(std::fabs(c), std::fabs(d)));
    return std::fabs(lead) <= vanishing * scale;
}

void add(RealRoots& roots, double x)
{
    if (roots.count < 4)
        roots.value[size_t(roots.count++)] = x;
}

RealRoots solveQuadratic(double a, double b, double c)
{
    RealRoots roots;
    if (negligible(a, b, c)) {
        if (b != 0)
            add(roots, -c / b);
        return roots;
    }
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return roots;
    // The form that never subtracts two nearly equal numbers.
    const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
    if (q == 0) {
        add(roots, 0);
        add(roots, 0);
        return roots;
    }
    add(roots, q / a);
    add(roots, c / q);
    return roots;
}

// t^3 + p t + q, the monic cubic x^3 + a x^2 + b x + c moved by x = t - a/3.
struct DepressedCubic {
    double p, q, shift;

    DepressedCubic(double a, double b, double c)
        : p(b - a * a / 3), q(2 * a * a * a / 27 - a * b / 3 + c), shift(-a / 3)
    {
    }
    double discriminant() const { return q * q / 4 + p * p * p / 27; }
    // With three real roots (negative discriminant): x_k = rho cos((phi - 2 pi k) / 3) + shift, largest at k = 0.
    double trigRoot(int k) const
    {
        const double rho = 2 * std::sqrt(-p / 3);
        const double phi = std::acos(std::clamp(3 * q / (p * rho), -1.0, 1.0));
        return rho * std::cos((phi - 2 * std::numbers::pi * k) / 3) + shift;
    }
    // With one real root (or a repeated one): Cardano.
    double cardanoRoot() const
    {
        const double root = std::sqrt(std::max(discriminant(), 0.0));
        return std::cbrt(-q / 2 + root) + std::cbrt(-q / 2 - root) + shift;
    }
    double largestRoot() const { return discriminant() < 0 ? trigRoot(0) : cardanoRoot(); }
};

// The real roots of y^4 + p y^2 + q y + r.
RealRoots solveDepressedQuartic(double p, double q, double r)
{
    RealRoots roots;
    if (std::fabs(q) <= vanishing * std::max({1.0, std::fabs(p), std::fabs(r)})) {
        // Biquadratic: y^2 = z for each non-negative root z.
        const RealRoots z = solveQuadratic(1, p, r);
        for (int i = 0; i < z.count; ++i) {
            if (z.value[size_t(i)] >= 0) {
                const double y = std::sqrt(z.value[size_t(i)]);
                add(roots, y);
                add(roots, -y);
            }
        }
        return roots;
    }
    // The resolvent m^3 + p m^2 + (p^2/4 - r) m - q^2/8 is negative at 0, so its largest root is positive.
    const double m = DepressedCubic(p, p * p / 4 - r, -q * q / 8).largestRoot();
    if (!(m > 0))
        return roots;
    // (y^2 + p/2 + m)^2 = (sqrt(2m) y - q / (2 sqrt(2m)))^2 splits into two quadratic factors.
    const double s = std::sqrt(2 * m);
    for (const double sign : {1.0, -1.0}) {
        const RealRoots part = solveQuadratic(1, -sign * s, p / 2 + m + sign * q / (2 * s));
        for (int i = 0; i < part.count; ++i)
            add(roots, part.value[size_t(i)]);
    }
    return roots;
}

} // namespace

RealRoots solveCubic(double c3, double c2, double c1, double c0)
{
    if (negligible(c3, c2, c1, c0))
        return solveQuadratic(c2, c1, c0);
    const DepressedCubic cubic(c2 / c3, c1 / c3, c0 / c3);
    RealRoots roots;
    if (cubic.discriminant() < 0) {
        for (int k = 0; k < 3; ++k)
            add(roots, cubic.trigRoot(k));
    } else {
        add(roots, cubic.cardanoRoot());
    }
    return roots;
}

RealRoots solveQuartic(double c4, double c3, double c2, double c1, double c0)
{
    if (negligible(c4, c3, c2, c1, c0) && !(c3 == 0 && c2 == 0 && c1 == 0))
        return solveCubic(c3, c2, c1, c0);
    if (c4 == 0)
        return {};
    const double b = c3 / c4, c = c2 / c4, d = c1 / c4, e = c0 / c4;
    // x = y - b/4 removes the cubic term.
    const double p = c - 3 * b * b / 8;
    const double q = d - b * c / 2 + b * b * b / 8;
    const double r = e - b * d / 4 + b * b * c / 16 - 3 * b * b * b * b / 256;
    RealRoots roots = solveDepressedQuartic(p, q, r);
    for (int i = 0; i < roots.count; ++i)
        roots.value[size_t(i)] -= b / 4;
    return roots;
}

float interceptTime(const generic_object& object, const generic_object& aimed, float a)
{
    return interceptTime(object, aimed.seenMotion(), a);
}

float interceptTime(const generic_object& object, const generic_object::SeenMotion& aimed, float a)
{
    if (!aimed.steered)
        return 0;
    const irr::core::vector3df dP = aimed.position - object.getPosition();
    const irr::core::vector3df dV = aimed.velocity - object.velocity;
    const irr::core::vector3df& A = aimed.acceleration;
    const double aa = double(a) * a;
    const RealRoots roots = solveQuartic(double(A.getLengthSQ()) / 4 - aa / 16, double(A.dotProduct(dV)),
                                         double(A.dotProduct(dP)) + dV.getLengthSQ() - double(a) / 4,
                                         2.0 * dV.dotProduct(dP), double(dP.getLengthSQ()));
    double best = -1;
    for (int i = 0; i < roots.count; ++i) {
        const double t = roots.value[size_t(i)];
        if (t >= 0 && std::isfinite(t) && (best < 0 || t < best))
            best = t;
    }
    return best < 0 ? 0 : float(best);
}
