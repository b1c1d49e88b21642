// The math value types in both engines: each case's by-value results read back field by field (a wrong
// all-floats/all-integers flag or size scrambles them silently), the exact maths, and the two mended edge cases.
#include <gtest/gtest.h>

#include <angelscript.h>

#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/script_client/client_scripts_fixture.h"

namespace {

using qvtest::ClientScripts;
using qvtest::ClientSnippet;

// Runs short script snippets that use the math value types in the server's and the client's
// AngelScript engine and compares the int each one returns. The bool parameter picks the engine,
// true for the server, and is handed on to expectSnippets or eval, so each parameterised test runs
// once per engine. A snippet has a single int to answer with, so it either packs several fields
// into decimal digits or folds its checks into 1 or 0. The last test is not parameterised and asks
// both engines which types they have registered.
class ValueTypes : public ClientScripts, public ::testing::WithParamInterface<bool> {};

// The packed digits tell which field went wrong: vector(1, 2, 3) * 2 is (2, 4, 6) and reads 246.
// The assign chain goes from (1, 1, 1) to (2, 3, 4), (4, 6, 8), (4, 6, 7) and (2, 3, 3.5); times
// ten, that packs to 20, 30 and 35, so 203035.
TEST_P(ValueTypes, VectorsReturnEveryFieldAndNormaliseSafely)
{
    // In the length snippet, 5 * 10 is the length of (3, 0, 4) and the other 5 the squared
    // distance, 1 + 4 + 0. A zero vector has no direction, and dividing it by its length would
    // give NaN; both forms of normalize must leave it at zero.
    expectSnippets(GetParam(),
                   {
                       {"one float fills all three", "vector v(2); return v.x == 2 && v.y == 2 && v.z == 2 ? 1 : 0;", 1},
                       {"opMul returns by value",
                        "vector v = vector(1, 2, 3) * 2; return int(v.x) * 100 + int(v.y) * 10 + int(v.z);", 246},
                       {"opDiv multiplies by the reciprocal",
                        "vector v = vector(2, 4, 8) / 2; return int(v.x) * 100 + int(v.y) * 10 + int(v.z);", 124},
                       {"opAdd and opSub", "vector v = vector(1, 2, 3) + vector(3, 2, 1) - vector(1, 1, 1);"
                                           "return int(v.x) * 100 + int(v.y) * 10 + int(v.z);",
                        333},
                       {"assign operators chain", "vector v(1, 1, 1); v += vector(1, 2, 3); v *= 2; v -= vector(0, 0, 1);"
                                                  "v /= 2; return int(v.x * 10) * 10000 + int(v.y * 10) * 100 + int(v.z * 10);",
                        203035},
                       {"length and distance", "return int(vector(3, 0, 4).getLength() * 10 + vector(1, 1, 1).getDistanceFromSQ(vector(2, 3, 1)));", 55},
                       {"dot product", "return int(vector(1, 2, 3).dotProduct(vector(4, 5, 6)));", 32},
                       {"normalise to a length", "vector v(0, 3, 4); v.normalize(10); return int(v.x) * 100 + int(v.y) * 10 + int(v.z);", 68},
                       {"zero stays zero", "vector v; v.normalize(); vector w; w.normalize(5);"
                                           "return v.x == 0 && v.y == 0 && v.z == 0 && w.x == 0 && w.y == 0 && w.z == 0 ? 1 : 0;",
                        1},
                       {"set", "vector v; v.set(7, 8, 9); return int(v.x) * 100 + int(v.y) * 10 + int(v.z);", 789},
                   });
}

// The two product snippets take the same operands and get opposite signs in z: -1 from * and +1
// from *=. So a *= b is not a = a * b here, and scripts that chain rotations depend on that order.
// The rotationFromTo snippets pass vectors of lengths such as 2 and 7, so the inputs need not be
// unit vectors.
TEST_P(ValueTypes, QuaternionsFollowTheFixedFormulas)
{
    // Script source that eval gets beside each body, as the bodies call near as a function. The
    // tolerance leaves room for float rounding and for constants cut to five digits, such as
    // 0.70711 for the square root of one half. With NaN both comparisons are false, so a division
    // by zero fails the check.
    const char* near = "bool near(float a, float b) { return a - b < 0.0001f && b - a < 0.0001f; }\n";
    // Some start values are there to be overwritten: a = 5 and q(1, 2, 3, 4) show that the call
    // really stores its result. For opposite directions the axis is not unique, so only its being
    // perpendicular to z and of length 1 is checked. The inverse of (1, 2, 3, 4) is (-1, -2, -3,
    // 4), whose dot product with four ones is -2.
    const ClientSnippet cases[] = {
        {"identity by default", "quaternion q; return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1 ? 1 : 0;", 1},
        {"angle and axis of the identity",
         "quaternion q; float a = 5; vector axis; q.toAngleAxis(a, axis);"
         "return a == 0 && axis.x == 0 && axis.y == 1 && axis.z == 0 ? 1 : 0;",
         1},
        {"same direction is the identity",
         "quaternion q(1, 2, 3, 4); q.rotationFromTo(vector(0, 2, 0), vector(0, 7, 0));"
         "return q == quaternion() ? 1 : 0;",
         1},
        {"quarter turn", "quaternion q; q.rotationFromTo(vector(1, 0, 0), vector(0, 1, 0));"
                         "return near(q.x, 0) && near(q.y, 0) && near(q.z, 0.70711f) && near(q.w, 0.70711f) ? 1 : 0;",
         1},
        // The plain formula divides by zero here: a half turn about an axis perpendicular to the direction.
        {"opposite directions make a half turn", "quaternion q; q.rotationFromTo(vector(0, 0, 2), vector(0, 0, -1));"
                                                 "return near(q.w, 0) && near(q.z, 0) && near(q.x * q.x + q.y * q.y, 1) ? 1 : 0;",
         1},
        {"zero quaternion normalises to itself",
         "quaternion q(0, 0, 0, 0); q.normalize(); return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 0 ? 1 : 0;", 1},
        {"product this x q by value", "quaternion r = quaternion(1, 0, 0, 0) * quaternion(0, 1, 0, 0);"
                                      "return r.x == 0 && r.y == 0 && r.z == -1 && r.w == 0 ? 1 : 0;",
         1},
        {"product-assign stores q x this", "quaternion a(1, 0, 0, 0); quaternion r = (a *= quaternion(0, 1, 0, 0));"
                                           "return a.z == 1 && r.z == 1 && a.x == 0 && a.w == 0 ? 1 : 0;",
         1},
        {"scale and sum by value", "quaternion r = quaternion(1, 2, 3, 4) * 2 + quaternion(1, 1, 1, 1);"
                                   "return int(r.x) * 1000 + int(r.y) * 100 + int(r.z) * 10 + int(r.w);",
         3579},
        {"inverse and dot", "quaternion q(1, 2, 3, 4); q.makeInverse(); return int(q.dotProduct(quaternion(1, 1, 1, 1)));",
         -2},
        {"Euler round trip", "quaternion q(0.1f, 0.2f, 0.3f); vector e; q.toEuler(e);"
                             "return near(e.x, 0.1f) && near(e.y, 0.2f) && near(e.z, 0.3f) ? 1 : 0;",
         1},
        {"angle and axis", "quaternion q; q.fromAngleAxis(3.14159265f, vector(0, 0, 1)); float a; vector axis;"
                           "q.toAngleAxis(a, axis); return near(a, 3.14159265f) && near(axis.z, 1) ? 1 : 0;",
         1},
        {"slerp ends", "quaternion a; quaternion b(0, 0, 0.70711f, 0.70711f); quaternion s;"
                       "s.slerp(a, b, 0); bool first = near(s.w, 1); s.slerp(a, b, 1);"
                       "return first && near(s.z, 0.70711f) ? 1 : 0;",
         1},
        {"raw set and identity", "quaternion q; q.set(1, 2, 3, 4); bool raw = q.z == 3; q.makeIdentity();"
                                 "return raw && q == quaternion() ? 1 : 0;",
         1},
    };
    // Calls eval directly, where the other tables go through expectSnippets, so that near can be
    // passed along with each body.
    for (const ClientSnippet& c : cases)
        EXPECT_EQ(eval(GetParam(), c.body, nullptr, near), c.expected) << c.name;
}

// The overflow snippets fix what happens at the ends of the int range: 2147483647 + 1 wraps to the
// smallest int, and the two far points lie 4000000000 apart, more than a signed 32-bit int holds,
// so their distance has to be worked out in a wider type.
TEST_P(ValueTypes, PositionsSizesAndRectangles)
{
    // constrainTo moves a rectangle without resizing it: (8, 8, 12, 12) becomes (6, 6, 10, 10)
    // within 0 to 10, and (-3, 4, 1, 8) becomes (0, 4, 4, 8). One that is too large gives false,
    // and the right edge of the too wide one stays at 10. In the move snippet upperLeft and
    // UpperLeftCorner name the same corner: (11, 22, 13, 24) packs to 11000 + 2200 + 130 + 2 =
    // 13332.
    expectSnippets(
        GetParam(),
        {
            {"float equality within 1e-6",
             "return (pos2df(1, 2) == pos2df(1.0000005f, 2) ? 1 : 0) + (pos2df(1, 2) == pos2df(1.00001f, 2) ? 10 : 0);",
             1},
            {"integer equality is exact", "return pos2di(1, 2) == pos2di(1, 2) && !(pos2di(1, 2) == pos2di(1, 3)) ? 1 : 0;", 1},
            {"pos2di by value", "pos2di p = pos2di(5, 7) + pos2di(1, 2) - pos2di(3, 3); return p.x * 100 + p.y;", 306},
            {"pos2df by value", "pos2df p = pos2df(0.5f, 1.5f) + pos2df(1, 1); return int(p.x * 10) * 100 + int(p.y * 10);", 1525},
            // Script numbers reach natives unchecked: signed overflow there would be undefined behaviour.
            {"integer sums wrap", "pos2di p = pos2di(2147483647, 0) + pos2di(1, 0); return p.x == -2147483647 - 1 ? 1 : 0;", 1},
            {"far points do not overflow", "return pos2di(-2000000000, 0).getDistanceFrom(pos2di(2000000000, 0)) > 3.9e9f ? 1 : 0;", 1},
            {"integer distance", "return int(pos2di(0, 0).getDistanceFrom(pos2di(3, 4)) * 100 + pos2di(0, 0).getDistanceFromSQ(pos2di(3, 4)));", 525},
            {"dim2di width first", "dim2di d = dim2di(3, 4) + dim2di(10, 20); return d.width * 100 + d.height;", 1324},
            {"dim2df by value", "dim2df d = dim2df(1.5f, 2.5f) - dim2df(0.5f, 0.5f); return int(d.width) * 10 + int(d.height);", 12},
            {"edges are inside", "return rectf(0, 0, 10, 10).isPointInside(pos2df(10, 10)) && !rectf(0, 0, 10, 10).isPointInside(pos2df(10.5f, 1)) ? 1 : 0;", 1},
            {"recti size by value", "dim2di s = recti(pos2di(2, 3), dim2di(10, 20)).getSize(); return s.width * 100 + s.height;", 1020},
            {"rectf size by value", "dim2df s = rectf(1, 1, 4.5f, 9).getSize(); return int(s.width * 10) * 100 + int(s.height);", 3508},
            {"move by an offset", "recti r(1, 2, 3, 4); r += pos2di(10, 20); return r.upperLeft.x * 1000 + r.UpperLeftCorner.y * 100 + r.LowerRightCorner.x * 10 + r.getHeight();", 13332},
            {"too wide to constrain", "recti r(0, 0, 10, 10); bool ok = r.constrainTo(recti(0, 0, 5, 50)); return (ok ? 1 : 0) * 1000 + r.LowerRightCorner.x;", 10},
            {"too large to constrain", "recti r(0, 0, 20, 20); return r.constrainTo(recti(0, 0, 12, 12)) ? 1 : 0;", 0},
            {"constrained from the lower right", "recti r(8, 8, 12, 12); bool ok = r.constrainTo(recti(0, 0, 10, 10));"
                                                 "return (ok ? 10000 : 0) + r.UpperLeftCorner.x * 1000 + r.UpperLeftCorner.y * 100 + r.LowerRightCorner.x * 10 - 100 + r.LowerRightCorner.y - 10;", 16600},
            {"constrained from the left", "recti r(-3, 4, 1, 8); r.constrainTo(recti(0, 0, 10, 10));"
                                          "return r.UpperLeftCorner.x * 1000 + r.UpperLeftCorner.y * 100 + r.LowerRightCorner.x * 10 + r.LowerRightCorner.y;", 448},
        });
}

// The four-number constructor takes alpha first, as the packed word does: 0x80FF8000 is A 128, R
// 255, G 128, B 0. The factor of interpolate is the share of the colour it is called on, not of
// the argument: values above 1 give that colour, values below 0 the argument. Halfway between 255
// and 0 is 127.5, which is cut to 127.
TEST_P(ValueTypes, ColoursFormatAndInterpolate)
{
    expectSnippets(GetParam(),
                   {
                       {"format", "return Color(255, 0, 0, 255).format() == \"FF0000FF\" ? 1 : 0;", 1},
                       {"packed word bytes", "Color c(0x80FF8000); return c.A * 1000000 + c.R * 1000 + c.G;", 128255128},
                       {"packed word blue", "Color c(0x80FF8001); return c.B;", 1},
                       {"factor above 1 is this colour", "Color c = Color(10, 20, 30, 40).interpolate(Color(0), 2);"
                                                         "return c.A * 1000000 + c.R * 10000 + c.G * 100 + c.B;", 10203040},
                       {"factor below 0 is the other", "Color c = Color(10, 20, 30, 40).interpolate(Color(1, 2, 3, 4), -1);"
                                                       "return c.A * 1000000 + c.R * 10000 + c.G * 100 + c.B;", 1020304},
                       {"halfway truncates", "Color c = Color(255, 255, 0, 0).interpolate(Color(0, 0, 0, 0), 0.5f);"
                                             "return c.A * 1000 + c.R;", 127127},
                   });
}

TEST_P(ValueTypes, ScreenSizeIsTheDriversInBothEngines)
{
    // Width times 10000 plus height: 8000600 stands for a screen 800 wide and 600 high.
    EXPECT_EQ(eval(GetParam(), "return getScreenWidth() * 10000 + getScreenHeight();"), 8000600);
}

// The lambda turns the parameter into the last part of each test's name, so a failure tells its
// engine. GoogleTest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(BothEngines, ValueTypes, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& engine) { return engine.param ? "Server" : "Client"; });

// The server engine has the value types and screen size but none of the GUI interface.
TEST_F(ClientScripts, GuiTypesExistOnlyInTheClientEngine)
{
    // GetTypeInfoByName gives null for a type that is not registered, so each name is asked of
    // both engines.
    for (const char* type : {"Texture", "GuiElement", "GuiWindow", "GUIEvent", "GuiCallback", "MouseEvent"}) {
        EXPECT_EQ(scriptState.serverEngine->GetTypeInfoByName(type), nullptr) << type;
        EXPECT_NE(scriptState.clientEngine->GetTypeInfoByName(type), nullptr) << type;
    }
    // Only the server engine is asked here; the snippets above already use these types in the
    // client engine too.
    for (const char* type : {"vector", "quaternion", "pos2df", "pos2di", "dim2df", "dim2di", "rectf", "recti", "Color"})
        EXPECT_NE(scriptState.serverEngine->GetTypeInfoByName(type), nullptr) << type;
    EXPECT_EQ(log.text(), "") << "every declaration is accepted";
}

}
