// The script types `vector` and `quaternion` over the engine's vector and quaternion, with our own maths: the
// results are fixed to the last bit, so the engine's own (differently ordered) formulas are not used.
#include <angelscript.h>
#include <irrlicht/quaternion.h>
#include <irrlicht/vector3d.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "script/registration.h"
#include "script_client/internal/value_types.h"

using namespace AngelScript;
using irr::core::quaternion;
using irr::core::vector3df;

namespace {

// --- vector ---

void constructVector(void* memory) { new (memory) vector3df(0, 0, 0); }
// The memory comes last to match the OBJLAST convention of the registration; vector(2) gives (2,
// 2, 2).
void constructVectorAll(float value, void* memory) { new (memory) vector3df(value, value, value); }
void constructVectorXYZ(float x, float y, float z, void* memory) { new (memory) vector3df(x, y, z); }

// Scales to `length`; a vector within 1e-8 of zero squared length is left as it is (no division by zero).
vector3df& normalizeTo(vector3df& v, double length)
{
    // Summed in double: a component of 1e30 squares to 1e60, which a float cannot hold. The limit
    // of 1e-8 on the square means a length of 0.0001.
    const double squared = double(v.X) * v.X + double(v.Y) * v.Y + double(v.Z) * v.Z;
    if (squared <= 1e-8)
        return v;
    // For (3, 4, 0) and length 10 the square is 25 and the factor 10 / 5 = 2, giving (6, 8, 0).
    const double factor = length / std::sqrt(squared);
    v.X = float(v.X * factor);
    v.Y = float(v.Y * factor);
    v.Z = float(v.Z * factor);
    return v;
}
// Both normalize overloads change the script's own vector and return it, so calls can be chained.
vector3df& normalizeVector(vector3df& v) { return normalizeTo(v, 1.0); }
vector3df& normalizeVectorTo(vector3df& v, float length) { return normalizeTo(v, length); }

float vectorDistance(const vector3df& a, const vector3df& b) { return (a - b).getLength(); }
// Saves the square root when distances are only compared: a difference of (1, 2, 2) gives 9 here
// and 3 above.
float vectorDistanceSQ(const vector3df& a, const vector3df& b) { return (a - b).getLengthSQ(); }
// Added in the order X, Y, Z; another grouping can change the last bit of the result.
float vectorDot(const vector3df& a, const vector3df& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
float vectorLength(const vector3df& v) { return v.getLength(); }
float vectorLengthSQ(const vector3df& v) { return v.getLengthSQ(); }
void vectorSet(vector3df& v, float x, float y, float z) { v.set(x, y, z); }
vector3df vectorMul(const vector3df& v, float f) { return vector3df(v.X * f, v.Y * f, v.Z * f); }
// Division multiplies by the reciprocal, computed once.
vector3df vectorDiv(const vector3df& v, float f) { return vectorMul(v, 1.f / f); }
vector3df vectorAdd(const vector3df& a, const vector3df& b) { return vector3df(a.X + b.X, a.Y + b.Y, a.Z + b.Z); }
vector3df vectorSub(const vector3df& a, const vector3df& b) { return vector3df(a.X - b.X, a.Y - b.Y, a.Z - b.Z); }
// The assigning forms go through the value forms, so `v *= f` and `v = v * f` give the same bits.
// The new value is complete before it is stored, which keeps `v += v` right.
vector3df& vectorMulAssign(vector3df& v, float f) { return v = vectorMul(v, f); }
// A zero divisor is not caught: the reciprocal becomes infinite, and a component that is 0 turns
// into NaN.
vector3df& vectorDivAssign(vector3df& v, float f) { return v = vectorDiv(v, f); }
vector3df& vectorAddAssign(vector3df& v, const vector3df& o) { return v = vectorAdd(v, o); }
vector3df& vectorSubAssign(vector3df& v, const vector3df& o) { return v = vectorSub(v, o); }

// Every row is direct: pure arithmetic on the value, no exception, allocation or script (generated code calls
// those returning a float, a reference or nothing itself; the engine still calls the ones returning a value).
void registerVector(asIScriptEngine* engine)
{
    // POD lets the engine copy the value as plain memory, without a registered destructor.
    // ALLFLOATS tells it how native calls pass and return the struct; a wrong flag would garble
    // by-value results on some platforms.
    engine->RegisterObjectType("vector", sizeof(vector3df),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS | asGetTypeTraits<vector3df>());
    registerScriptBehaviours(
        engine, "vector",
        {
            {asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(constructVector), asCALL_CDECL_OBJLAST, true},
            {asBEHAVE_CONSTRUCT, "void f(float)", asFUNCTION(constructVectorAll), asCALL_CDECL_OBJLAST, true},
            {asBEHAVE_CONSTRUCT, "void f(float, float, float)", asFUNCTION(constructVectorXYZ),
             asCALL_CDECL_OBJLAST, true},
        });
    // Scripts read and write these fields directly in the native object, so the declared type must
    // match the member at each offset.
    registerScriptProperties(engine, "vector",
                             {{"float x", asOFFSET(vector3df, X)},
                              {"float y", asOFFSET(vector3df, Y)},
                              {"float z", asOFFSET(vector3df, Z)}});
    // The compiler does not check a declaration against its function: parameters, return type and
    // calling convention must be kept in step by hand. OBJFIRST passes the vector as the first
    // argument.
    registerScriptMethods(engine, "vector",
                          {
                              {"float getDistanceFrom(const vector &in) const", asFUNCTION(vectorDistance),
                               asCALL_CDECL_OBJFIRST, true},
                              {"float getDistanceFromSQ(const vector &in) const", asFUNCTION(vectorDistanceSQ),
                               asCALL_CDECL_OBJFIRST, true},
                              {"float dotProduct(const vector &in) const", asFUNCTION(vectorDot),
                               asCALL_CDECL_OBJFIRST, true},
                              {"float getLength() const", asFUNCTION(vectorLength), asCALL_CDECL_OBJFIRST, true},
                              {"float getLengthSQ() const", asFUNCTION(vectorLengthSQ), asCALL_CDECL_OBJFIRST, true},
                              {"void set(float, float, float)", asFUNCTION(vectorSet), asCALL_CDECL_OBJFIRST, true},
                              {"vector& normalize()", asFUNCTION(normalizeVector), asCALL_CDECL_OBJFIRST, true},
                              {"vector& normalize(float)", asFUNCTION(normalizeVectorTo), asCALL_CDECL_OBJFIRST, true},
                              {"vector opMul(float) const", asFUNCTION(vectorMul), asCALL_CDECL_OBJFIRST, true},
                              {"vector opDiv(float) const", asFUNCTION(vectorDiv), asCALL_CDECL_OBJFIRST, true},
                              {"vector opAdd(const vector &in) const", asFUNCTION(vectorAdd),
                               asCALL_CDECL_OBJFIRST, true},
                              {"vector opSub(const vector &in) const", asFUNCTION(vectorSub),
                               asCALL_CDECL_OBJFIRST, true},
                              {"vector& opMulAssign(float)", asFUNCTION(vectorMulAssign), asCALL_CDECL_OBJFIRST, true},
                              {"vector& opDivAssign(float)", asFUNCTION(vectorDivAssign), asCALL_CDECL_OBJFIRST, true},
                              {"vector& opAddAssign(const vector &in)", asFUNCTION(vectorAddAssign),
                               asCALL_CDECL_OBJFIRST, true},
                              {"vector& opSubAssign(const vector &in)", asFUNCTION(vectorSubAssign),
                               asCALL_CDECL_OBJFIRST, true},
                          });
}

// --- quaternion ---

// All-zero stays zero: there is no direction to scale to (the plain formula would make it NaN).
quaternion& normalizeQuaternion(quaternion& q)
{
    // An exact 1 returns early, so a quaternion already at unit length keeps its bits. For (0, 0,
    // 0, 2) n is 4, the factor 0.5 and W becomes 1.
    const float n = q.X * q.X + q.Y * q.Y + q.Z * q.Z + q.W * q.W;
    if (n == 1.f || n == 0.f)
        return q;
    const float factor = 1.f / std::sqrt(n);
    q.X *= factor;
    q.Y *= factor;
    q.Z *= factor;
    q.W *= factor;
    return q;
}

// Angles are in radians. With x = pi and the others 0, sx is 1 and cx about 0, which gives (1, 0,
// 0, 0), a half turn about X.
quaternion& setFromEuler(quaternion& q, float x, float y, float z)
{
    // Sines and products stay in double and are rounded to float once per component.
    const double sx = std::sin(x / 2.0), cx = std::cos(x / 2.0);
    const double sy = std::sin(y / 2.0), cy = std::cos(y / 2.0);
    const double sz = std::sin(z / 2.0), cz = std::cos(z / 2.0);
    q.X = float(sx * cy * cz - cx * sy * sz);
    q.Y = float(cx * sy * cz + sx * cy * sz);
    q.Z = float(cx * cy * sz - sx * sy * cz);
    q.W = float(cx * cy * cz + sx * sy * sz);
    // The rounding to float can move the length slightly off 1; this brings it back.
    return normalizeQuaternion(q);
}

void constructQuaternion(void* memory) { new (memory) quaternion(0, 0, 0, 1); }
// The identity is built first because setFromEuler writes into an existing object.
void constructQuaternionEuler(float x, float y, float z, void* memory)
{
    setFromEuler(*new (memory) quaternion(0, 0, 0, 1), x, y, z);
}
// Takes the four components as they are, without normalising.
void constructQuaternionRaw(float x, float y, float z, float w, void* memory) { new (memory) quaternion(x, y, z, w); }

// this × q
quaternion product(const quaternion& a, const quaternion& q)
{
    // In the usual Hamilton notation this is q times a, so the operands cannot be exchanged: a =
    // (1, 0, 0, 0) and q = (0, 1, 0, 0) give Z = -1, the other order +1.
    return quaternion(q.W * a.X + q.X * a.W + q.Y * a.Z - q.Z * a.Y, q.W * a.Y + q.Y * a.W + q.Z * a.X - q.X * a.Z,
                      q.W * a.Z + q.Z * a.W + q.X * a.Y - q.Y * a.X, a.W * q.W - a.X * q.X - a.Y * q.Y - a.Z * q.Z);
}

quaternion quatScale(const quaternion& q, float f) { return quaternion(q.X * f, q.Y * f, q.Z * f, q.W * f); }
quaternion quatAdd(const quaternion& a, const quaternion& b)
{
    return quaternion(a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W);
}
quaternion& quatScaleAssign(quaternion& q, float f) { return q = quatScale(q, f); }
quaternion quatMul(const quaternion& a, const quaternion& q) { return product(a, q); }
// Stores product(q, a), the reverse of opMul's order, so `a *= q` differs from `a = a * q` unless
// the two commute. It returns a copy, as its script declaration says.
quaternion quatMulAssign(quaternion& a, const quaternion& q) { return a = product(q, a); }
// Exact comparison by component: q and -q count as different although they describe the same
// rotation, and a NaN equals nothing.
bool quatEquals(const quaternion& a, const quaternion& b)
{
    return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.W == b.W;
}
quaternion& quatAssign(quaternion& a, const quaternion& b) { return a = b; }
// Flips the axis and keeps W, which is the inverse for a quaternion of unit length; no division by
// the squared length is made.
quaternion& quatInverse(quaternion& q)
{
    q.X = -q.X;
    q.Y = -q.Y;
    q.Z = -q.Z;
    return q;
}
quaternion& quatIdentity(quaternion& q) { return q = quaternion(0, 0, 0, 1); }
float quatDot(const quaternion& a, const quaternion& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z + a.W * b.W; }

// `out` may be one of the inputs, since it is written only after both have been read. t is not
// clamped to 0..1.
quaternion& quatSlerp(quaternion& out, const quaternion& first, const quaternion& q2, float t)
{
    quaternion q1 = first;
    float dot = quatDot(q1, q2);
    // q and -q are the same rotation, so a negative dot is turned round to take the shorter arc.
    if (dot < 0) {
        q1 = quatScale(q1, -1.f);
        dot = -dot;
    }
    // Plain linear weights, kept when the dot is above about 0.95. There the angle is small and
    // sinTheta near zero; for equal inputs the formula below would divide 0 by 0. The blended
    // result is not normalised afterwards.
    float a = 1.f - t, b = t;
    if (1.f - dot >= 0.05f) {
        const float theta = std::acos(dot);
        const float sinTheta = std::sin(theta);
        // With dot 0.5 and t 0.5, theta is 1.047 and sinTheta 0.866, so both weights are 0.5 /
        // 0.866 = 0.577.
        a = std::sin(theta * (1.f - t)) / sinTheta;
        b = std::sin(theta * t) / sinTheta;
    }
    return out = quatAdd(quatScale(q1, a), quatScale(q2, b));
}

// Opposite directions have no plane of their own: a half turn about any axis perpendicular to `from` turns it into
// `to` (the plain formula divides by zero there).
quaternion& halfTurnAbout(quaternion& q, const vector3df& from)
{
    // The cross product with X vanishes when `from` lies along X, hence the second try with Y:
    // from (1, 0, 0) the axis becomes (0, 0, 1) and the result (0, 0, 1, 0).
    vector3df axis = from.crossProduct(vector3df(1, 0, 0));
    if (axis.getLengthSQ() < 1e-6f)
        axis = from.crossProduct(vector3df(0, 1, 0));
    normalizeTo(axis, 1.0);
    // W is the cosine of half the angle, which is 0 for a half turn.
    return q = quaternion(axis.X, axis.Y, axis.Z, 0);
}

quaternion& quatRotationFromTo(quaternion& q, const vector3df& fromIn, const vector3df& toIn)
{
    // Copies, so the caller's vectors are not normalised.
    vector3df from = fromIn, to = toIn;
    normalizeTo(from, 1.0);
    normalizeTo(to, 1.0);
    const float d = vectorDot(from, to);
    // Rounding can lift the dot of two equal directions slightly above 1, so this is not a test
    // for equality.
    if (d >= 1.f)
        return q = quaternion(0, 0, 0, 1);
    if (1.f + d <= 1e-6f)
        return halfTurnAbout(q, from);
    // s is twice the cosine of half the angle. From (1, 0, 0) to (0, 1, 0) d is 0, s 1.414 and c
    // (0, 0, 1), giving (0, 0, 0.707, 0.707), a quarter turn about Z.
    const float s = std::sqrt(2.f * (1.f + d));
    const vector3df c = from.crossProduct(to);
    return q = quaternion(c.X / s, c.Y / s, c.Z / s, s / 2.f);
}

// The angle is in radians and the axis is used as given: the result has unit length only if the
// axis has.
quaternion& quatFromAngleAxis(quaternion& q, float angle, const vector3df& axis)
{
    const float half = angle / 2.f, s = std::sin(half);
    return q = quaternion(s * axis.X, s * axis.Y, s * axis.Z, std::cos(half));
}

void quatToAngleAxis(const quaternion& q, float& angle, vector3df& axis)
{
    const float s = std::sqrt(q.X * q.X + q.Y * q.Y + q.Z * q.Z);
    // Without a vector part there is no axis to recover, and acos has no value for W outside
    // -1..1; both cases report angle 0 about Y.
    if (std::fabs(s) <= 0.000001f || q.W > 1.f || q.W < -1.f) {
        angle = 0;
        axis = vector3df(0, 1, 0);
        return;
    }
    // (0, 0, 0.707, 0.707) has s = 0.707, so the angle is 2 * 0.785 = 1.571 and the axis (0, 0,
    // 1).
    angle = 2.f * std::acos(q.W);
    axis = vector3df(q.X / s, q.Y / s, q.Z / s);
}

// Reverses setFromEuler for unit quaternions, in radians: (0, 0, 0.707, 0.707) gives Z = atan2(1,
// 0) = 1.571 and 0 for X and Y.
void quatToEuler(const quaternion& q, vector3df& out)
{
    const double x = q.X, y = q.Y, z = q.Z, w = q.W;
    out.Z = float(std::atan2(2.0 * (x * y + z * w), x * x - y * y - z * z + w * w));
    out.X = float(std::atan2(2.0 * (y * z + x * w), -x * x - y * y + z * z + w * w));
    // Rounding can push the value just past 1, where asin gives NaN; the clamp prevents it. Y
    // therefore stays within a quarter turn either way.
    out.Y = float(std::asin(std::clamp(-2.0 * (x * z - y * w), -1.0, 1.0)));
}

// The vector holds Euler angles in radians, not an axis.
quaternion& quatSetVector(quaternion& q, const vector3df& e) { return setFromEuler(q, e.X, e.Y, e.Z); }
quaternion& quatSetRaw(quaternion& q, float x, float y, float z, float w) { return q = quaternion(x, y, z, w); }

// Direct, as the vector's rows.
void registerQuaternion(asIScriptEngine* engine)
{
    engine->RegisterObjectType("quaternion", sizeof(quaternion),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLFLOATS | asGetTypeTraits<quaternion>());
    // The number of floats decides the meaning: three are Euler angles, four are the raw
    // components. The set overloads follow the same rule.
    registerScriptBehaviours(engine, "quaternion",
                             {
                                 {asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(constructQuaternion),
                                  asCALL_CDECL_OBJLAST, true},
                                 {asBEHAVE_CONSTRUCT, "void f(float,float,float)", asFUNCTION(constructQuaternionEuler),
                                  asCALL_CDECL_OBJLAST, true},
                                 {asBEHAVE_CONSTRUCT, "void f(float,float,float,float)",
                                  asFUNCTION(constructQuaternionRaw), asCALL_CDECL_OBJLAST, true},
                             });
    registerScriptProperties(engine, "quaternion",
                             {{"float x", asOFFSET(quaternion, X)},
                              {"float y", asOFFSET(quaternion, Y)},
                              {"float z", asOFFSET(quaternion, Z)},
                              {"float w", asOFFSET(quaternion, W)}});
    // The mutating methods are declared const, as scripts have always called them on const values.
    registerScriptMethods(
        engine, "quaternion",
        {
            {"quaternion opMul(float) const", asFUNCTION(quatScale), asCALL_CDECL_OBJFIRST, true},
            {"quaternion opAdd(const quaternion &in) const", asFUNCTION(quatAdd), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& opMulAssign(float)", asFUNCTION(quatScaleAssign), asCALL_CDECL_OBJFIRST, true},
            {"quaternion opMul(const quaternion &in) const", asFUNCTION(quatMul), asCALL_CDECL_OBJFIRST, true},
            {"quaternion opMulAssign(const quaternion &in) const", asFUNCTION(quatMulAssign),
             asCALL_CDECL_OBJFIRST, true},
            {"bool opEquals(const quaternion &in) const", asFUNCTION(quatEquals), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& opAssign(const quaternion &in)", asFUNCTION(quatAssign), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& normalize() const", asFUNCTION(normalizeQuaternion), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& makeInverse() const", asFUNCTION(quatInverse), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& makeIdentity() const", asFUNCTION(quatIdentity), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& slerp(const quaternion &in, const quaternion &in, float) const", asFUNCTION(quatSlerp),
             asCALL_CDECL_OBJFIRST, true},
            {"float dotProduct(const quaternion &in) const", asFUNCTION(quatDot), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& rotationFromTo(vector &in, vector &in) const", asFUNCTION(quatRotationFromTo),
             asCALL_CDECL_OBJFIRST, true},
            {"quaternion& fromAngleAxis(float, vector &in) const", asFUNCTION(quatFromAngleAxis),
             asCALL_CDECL_OBJFIRST, true},
            {"void toAngleAxis(float &out, vector &out) const", asFUNCTION(quatToAngleAxis),
             asCALL_CDECL_OBJFIRST, true},
            {"void toEuler(vector &out) const", asFUNCTION(quatToEuler), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& set(const vector &in) const", asFUNCTION(quatSetVector), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& set(float, float, float) const", asFUNCTION(setFromEuler), asCALL_CDECL_OBJFIRST, true},
            {"quaternion& set(float, float, float, float) const", asFUNCTION(quatSetRaw), asCALL_CDECL_OBJFIRST, true},
        });
}

} // namespace

void registerSpaceValueTypes(asIScriptEngine* engine)
{
    // The vector goes first: the quaternion's method declarations name it, and the engine resolves
    // type names as each method is registered.
    registerVector(engine);
    registerQuaternion(engine);
}
