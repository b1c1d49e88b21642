// The script math functions, bound directly and through the generic interface, and the round helper.
#include "tests/script/script_fixture.h"

#include "script/internal/script_math.h"

#include <cmath>


using MathForms = qvtest::ScriptBindingsFixture;
// Runs every MathForms test twice, once for each way of binding the functions, so both must give
// the same results.
INSTANTIATE_TEST_SUITE_P(Bindings, MathForms, ::testing::Values(false, true), MathForms::name);

// The expected values are worked out in double and then narrowed, and compared to within a few
// float steps. For pow(0.1f, 2) the float 0.1f is widened first, so its rounding error is part of
// the result. fraction cuts towards zero: -1.25 gives -0.25, where subtracting the floor would
// give 0.75.
TEST_P(MathForms, ComputesInDoubleAndNarrows)
{
    const struct {
        const char* expr;
        float expected;
    } cases[] = {
        {"cos(0)", 1.0f},
        {"sin(0.5f)", float(std::sin(0.5))},
        {"tan(1)", float(std::tan(1.0))},
        {"acos(-1)", float(M_PI)},
        {"asin(1)", float(M_PI / 2)},
        {"atan(1)", float(M_PI / 4)},
        {"atan2(1, -1)", 2.3561945f},
        {"atan2(-1, -1)", float(-3 * M_PI / 4)},
        {"cosh(1)", float(std::cosh(1.0))},
        {"sinh(1)", float(std::sinh(1.0))},
        {"tanh(1)", float(std::tanh(1.0))},
        {"log(1)", 0.0f},
        {"log10(1000)", 3.0f},
        {"pow(2, 10)", 1024.0f},
        {"pow(0.1f, 2)", float(double(0.1f) * double(0.1f))},
        {"sqrt(2)", float(std::sqrt(2.0))},
        {"ceil(1.2f)", 2.0f},
        {"abs(-3.5f)", 3.5f},
        {"floor(-0.5f)", -1.0f},
        {"fraction(-1.25f)", -0.25f},
        {"fraction(3.0f)", 0.0f},
        {"fraction(2.75f)", 0.75f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(evalFloat(std::string("return ") + c.expr + ";"), c.expected) << c.expr;
}

TEST_P(MathForms, EdgeValuesPassWithoutException)
{
    // The sign needs its own check, because negative zero compares equal to 0.0f in the line
    // below.
    EXPECT_TRUE(std::signbit(evalFloat("return ceil(-0.5f);"))) << "ceil(-0.5) is negative zero";
    EXPECT_EQ(evalFloat("return ceil(-0.5f);"), 0.0f);
    EXPECT_TRUE(std::isnan(evalFloat("return sqrt(-1);")));
    EXPECT_EQ(evalFloat("return log(0);"), -INFINITY);
    EXPECT_TRUE(std::isnan(evalFloat("return acos(2);")));
    // 1e50 does not fit a float and becomes infinity when stored, and infinity has no fraction, so
    // the result is NaN.
    EXPECT_TRUE(std::isnan(evalFloat("float huge = pow(10, 50); return fraction(huge);")));
}

// -2.5 + 0.5 is -2, so halves go up, not away from zero. 0.49999997f + 0.5f rounds to exactly 1 in
// float, so the result is 1, where a sum in double would give 0.
TEST(ScriptMath, RoundAddsHalfInFloatThenFloors)
{
    const struct {
        float in, out;
    } cases[] = {{2.5f, 3.0f}, {-2.5f, -2.0f}, {-2.6f, -3.0f}, {0.49999997f, 1.0f}, {7.0f, 7.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(scriptRound(c.in), c.out) << c.in;
}
