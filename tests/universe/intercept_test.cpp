// The closed-form polynomial roots behind interception: every real root found, none invented.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "universe/internal/intercept.h"

namespace {

// Feeds solveQuartic coefficient sets whose real roots are known and compares the answers as
// ascending lists. Only the first `count` values of the result are read, and they are sorted
// because the comparison goes index by index.
std::vector<double> sorted(const RealRoots& roots)
{
    std::vector<double> values(roots.value.begin(), roots.value.begin() + roots.count);
    std::sort(values.begin(), values.end());
    return values;
}

TEST(InterceptRoots, QuarticsOfEveryShapeGiveTheirRealRoots)
{
    struct Case {
        const char* what;
        double c4, c3, c2, c1, c0;
        std::vector<double> roots; // distinct real roots, ascending
    };
    const Case cases[] = {
        {"four real roots", 1, -10, 35, -50, 24, {1, 2, 3, 4}},
        {"two real, two complex", 1, 3, -9, 3, -10, {-5, 2}},        // (x^2 + 1)(x - 2)(x + 5)
        {"biquadratic", 1, 0, -5, 0, 4, {-2, -1, 1, 2}},
        {"no real root", 1, 0, 2, 0, 1.5, {}},
        {"negative leading term", -0.5, 0, 0, 0, 8, {-2, 2}},
        {"leading term vanishes: cubic", 0, 1, -6, 11, -6, {1, 2, 3}},
        {"cubic with one real root", 0, 1, 0, 0, -8, {2}},
        {"quadratic", 0, 0, 1, -3, 2, {1, 2}},
        {"wide scales", 1e-4, 0, -1e2, 0, 0, {-1000, 0, 1000}},
    };
    for (const Case& c : cases) {
        // A repeated root may come back twice, as 0 can in the last case, x^2 (1e-4 x^2 - 100).
        // The table lists distinct roots, so near-equal neighbours are merged.
        std::vector<double> got = sorted(solveQuartic(c.c4, c.c3, c.c2, c.c1, c.c0));
        got.erase(std::unique(got.begin(), got.end(), [](double a, double b) { return std::abs(a - b) < 1e-6; }),
                  got.end());
        // Must stop here on a mismatch: the loop below indexes c.roots by the size of `got`.
        ASSERT_EQ(got.size(), c.roots.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.roots[i], 1e-6 * std::max(1.0, std::abs(c.roots[i]))) << c.what;
    }
}

} // namespace
