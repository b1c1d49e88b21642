// The flat script value types: `pos2df`, `pos2di`, `dim2df`, `dim2di`, `rectf`, `recti` (one template per shape,
// over float and int) and `Color`.
#include <angelscript.h>
#include <irrlicht/SColor.h>
#include <irrlicht/dimension2d.h>
#include <irrlicht/rect.h>
#include <irrlicht/vector2d.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <type_traits>

#include "script/script_string.h"
#include "script_client/internal/value_types.h"

using namespace AngelScript;
using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;
using irr::video::SColor;

namespace {

// The script names of one number kind's types; "{P}", "{D}", "{R}" and "{S}" in a declaration stand for them.
struct PlaneNames {
    // Script type names, pasted into declarations by spell and also passed as they are when the
    // types are registered, so both uses agree.
    const char* pos;
    const char* dim;
    const char* rect;
    const char* scalar;
    // Every type registered with these names gets this flag, so it has to match the members of the
    // native class. With a wrong flag the engine would look for by-value results in the wrong
    // registers.
    asDWORD appFlag; // all floats or all integers: how a by-value return travels on x86-64
};
// Each set pairs the names of one number kind with its flag; a template instantiated for float has
// to be registered with the float set, and one for int with the int set.
const PlaneNames floatNames{"pos2df", "dim2df", "rectf", "float", asOBJ_APP_CLASS_ALLFLOATS};
const PlaneNames intNames{"pos2di", "dim2di", "recti", "int", asOBJ_APP_CLASS_ALLINTS};

// Turns a pattern into a declaration: with floatNames, "{P} opAdd(const {P} &in) const" becomes
// "pos2df opAdd(const pos2df &in) const". Text without tokens comes back unchanged.
std::string spell(std::string pattern, const PlaneNames& names)
{
    const std::pair<const char*, const char*> tokens[] = {
        {"{P}", names.pos}, {"{D}", names.dim}, {"{R}", names.rect}, {"{S}", names.scalar}};
    // Each search restarts at the beginning and ends once the token is gone, so a name must not
    // contain its own token or the loop would never finish. The 3 is the length of every token,
    // braces included.
    for (const auto& [token, name] : tokens)
        for (size_t at = pattern.find(token); at != std::string::npos; at = pattern.find(token))
            pattern.replace(at, 3, name);
    return pattern;
}

// One script declaration pattern with the native function behind it, used for methods and
// constructors alike.
struct Row {
    const char* pattern;
    asSFuncPtr func;
};

// OBJFIRST passes the script object as the first native argument, which is why the functions
// listed here take their own object before the script's arguments. The type must already be
// registered.
void methods(asIScriptEngine* engine, const char* type, const PlaneNames& names, std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        engine->RegisterObjectMethod(type, spell(row.pattern, names).c_str(), row.func, asCALL_CDECL_OBJFIRST);
}
// OBJLAST passes the uninitialised memory after the script's arguments, so each constructor
// function has its void pointer last and builds the object there with placement new.
void constructors(asIScriptEngine* engine, const char* type, const PlaneNames& names, std::initializer_list<Row> rows)
{
    for (const Row& row : rows)
        engine->RegisterObjectBehaviour(type, asBEHAVE_CONSTRUCT, spell(row.pattern, names).c_str(), row.func,
                                        asCALL_CDECL_OBJLAST);
}
// Registers a value type that the engine may copy as plain bytes and drop without a destructor
// call. Must run before the type's members are added, and before another type's declaration names
// it.
template <class T>
void registerType(asIScriptEngine* engine, const char* type, const PlaneNames& names)
{
    engine->RegisterObjectType(type, sizeof(T), asOBJ_VALUE | asOBJ_POD | names.appFlag | asGetTypeTraits<T>());
}

// Float components are equal within the single-precision 0.000001, compared in double precision; integers exactly.
bool near(float a, float b)
{
    // The sums are made in double because a float would swallow so small a step beside larger
    // numbers. 1.0 and 1.0000005 count as equal; above 16 neighbouring floats lie further apart
    // than this, so only identical values match. NaN equals nothing, itself included.
    const double e = 0.000001f;
    return double(a) + e >= b && double(b) >= double(a) - e;
}
bool near(int a, int b) { return a == b; }

// Integer sums wrap as 32-bit words, as scripts' own integer arithmetic does: a script's huge coordinates must not
// reach the undefined behaviour of signed overflow in a native.
template <class T>
T plus(T a, T b)
{
    // For int, 2147483647 + 1 gives -2147483648. The branch is chosen at compile time, so float
    // values never pass through the unsigned conversion, which would cut off their fractions.
    if constexpr (std::is_integral_v<T>)
        return T(std::uint32_t(a) + std::uint32_t(b));
    else
        return a + b;
}
template <class T>
T minus(T a, T b)
{
    // For int, -2147483648 - 1 gives 2147483647.
    if constexpr (std::is_integral_v<T>)
        return T(std::uint32_t(a) - std::uint32_t(b));
    else
        return a - b;
}

// --- pos2df, pos2di ---

template <class T>
struct Pos {
    using P = vector2d<T>;
    // A position declared without arguments starts at the origin instead of holding whatever the
    // memory held.
    static void make(void* m) { new (m) P(0, 0); }
    static void makeXY(T x, T y, void* m) { new (m) P(x, y); }
    static bool equals(const P& a, const P& b) { return near(a.X, b.X) && near(a.Y, b.Y); }
    static P& assign(P& a, const P& b) { return a = b; }
    static P add(const P& a, const P& b) { return P(plus(a.X, b.X), plus(a.Y, b.Y)); }
    static P sub(const P& a, const P& b) { return P(minus(a.X, b.X), minus(a.Y, b.Y)); }
    // The sum is complete before it is stored, so adding a position to itself works: (1,2) becomes
    // (2,4). Returning the object itself lets scripts chain the operator.
    static P& addAssign(P& a, const P& b) { return a = add(a, b); }
    static P& subAssign(P& a, const P& b) { return a = sub(a, b); }
    // Integer positions square and add in double precision: exact wherever a float result can tell (below 2^53),
    // and far-apart points cannot overflow as 32- or 64-bit integers would.
    static auto squared(const P& a, const P& b)
    {
        using Wide = std::conditional_t<std::is_integral_v<T>, double, T>;
        // Both coordinates are widened before the subtraction; widening the difference afterwards
        // would be too late, as the int subtraction could already have overflowed.
        const Wide dx = Wide(a.X) - Wide(b.X), dy = Wide(a.Y) - Wide(b.Y);
        return dx * dx + dy * dy;
    }
    static float distanceSQ(const P& a, const P& b) { return float(squared(a, b)); }
    // The square is narrowed to float before the root is taken, so this is the root of exactly
    // what distanceSQ returns: (0,0) to (3,4) gives 25 there and 5 here.
    static float distance(const P& a, const P& b) { return std::sqrt(float(squared(a, b))); }

    // Registers the type first, then its members, which name it. This overload shares its name
    // with the addition above, hence asFUNCTIONPR with a full signature for opAdd; plain
    // asFUNCTION could not tell the two apart.
    static void add(asIScriptEngine* engine, const PlaneNames& n)
    {
        registerType<P>(engine, n.pos, n);
        constructors(engine, n.pos, n, {{"void f()", asFUNCTION(make)}, {"void f({S},{S})", asFUNCTION(makeXY)}});
        // Properties are byte offsets into the native object, so scripts read and write the
        // coordinates directly, with no native call and no check.
        engine->RegisterObjectProperty(n.pos, spell("{S} x", n).c_str(), asOFFSET(P, X));
        engine->RegisterObjectProperty(n.pos, spell("{S} y", n).c_str(), asOFFSET(P, Y));
        methods(engine, n.pos, n,
                {
                    {"bool opEquals(const {P} &in) const", asFUNCTION(equals)},
                    {"{P}& opAssign(const {P} &in)", asFUNCTION(assign)},
                    {"{P} opAdd(const {P} &in) const", asFUNCTIONPR(add, (const P&, const P&), P)},
                    {"{P} opSub(const {P} &in) const", asFUNCTION(sub)},
                    {"{P}& opAddAssign(const {P} &in)", asFUNCTION(addAssign)},
                    {"{P}& opSubAssign(const {P} &in)", asFUNCTION(subAssign)},
                    {"float getDistanceFrom(const {P} &in) const", asFUNCTION(distance)},
                    {"float getDistanceFromSQ(const {P} &in) const", asFUNCTION(distanceSQ)},
                });
    }
};

// --- dim2df, dim2di ---

template <class T>
struct Dim {
    using D = dimension2d<T>;
    static void make(void* m) { new (m) D(0, 0); }
    static void makeWH(T w, T h, void* m) { new (m) D(w, h); }
    // Compares each side with the same tolerance rule as positions: nearly equal for float, exact
    // for int.
    static bool equals(const D& a, const D& b) { return near(a.Width, b.Width) && near(a.Height, b.Height); }
    static D& assign(D& a, const D& b) { return a = b; }
    static D add(const D& a, const D& b) { return D(plus(a.Width, b.Width), plus(a.Height, b.Height)); }
    static D sub(const D& a, const D& b) { return D(minus(a.Width, b.Width), minus(a.Height, b.Height)); }
    static D& addAssign(D& a, const D& b) { return a = add(a, b); }
    static D& subAssign(D& a, const D& b) { return a = sub(a, b); }

    // Same steps as for positions: type, constructors, properties, methods. The rectangle's
    // declarations name this type, so it has to be registered before them.
    static void add(asIScriptEngine* engine, const PlaneNames& n)
    {
        registerType<D>(engine, n.dim, n);
        constructors(engine, n.dim, n, {{"void f()", asFUNCTION(make)}, {"void f({S},{S})", asFUNCTION(makeWH)}});
        // Height first: the order scripts' documentation has always listed them in.
        engine->RegisterObjectProperty(n.dim, spell("{S} height", n).c_str(), asOFFSET(D, Height));
        engine->RegisterObjectProperty(n.dim, spell("{S} width", n).c_str(), asOFFSET(D, Width));
        methods(engine, n.dim, n,
                {
                    {"bool opEquals(const {D} &in) const", asFUNCTION(equals)},
                    {"{D}& opAssign(const {D} &in)", asFUNCTION(assign)},
                    {"{D} opAdd(const {D} &in) const", asFUNCTIONPR(add, (const D&, const D&), D)},
                    {"{D} opSub(const {D} &in) const", asFUNCTION(sub)},
                    {"{D}& opAddAssign(const {D} &in)", asFUNCTION(addAssign)},
                    {"{D}& opSubAssign(const {D} &in)", asFUNCTION(subAssign)},
                });
    }
};

// --- rectf, recti ---

template <class T>
struct Rect {
    using R = rect<T>;
    using P = vector2d<T>;
    using D = dimension2d<T>;
    static void make(void* m) { new (m) R(0, 0, 0, 0); }
    static void makeCoords(T x1, T y1, T x2, T y2, void* m) { new (m) R(x1, y1, x2, y2); }
    // Takes the corners as given, without sorting them. From (10,10) and (0,0) the width is -10
    // and no point is inside.
    static void makeCorners(const P& a, const P& b, void* m) { new (m) R(a.X, a.Y, b.X, b.Y); }
    static void makeSized(const P& a, const D& s, void* m)
    {
        // The size is added to the corner: (10,20) sized 30 by 40 ends at (40,60), so getWidth
        // gives back 30.
        new (m) R(a.X, a.Y, plus(a.X, s.Width), plus(a.Y, s.Height));
    }
    static R& assign(R& a, const R& b) { return a = b; }
    static R& moveBy(R& r, const P& offset)
    {
        r.UpperLeftCorner = Pos<T>::add(r.UpperLeftCorner, offset);
        r.LowerRightCorner = Pos<T>::add(r.LowerRightCorner, offset);
        return r;
    }
    // Plain difference of the edges, without counting the last one: edges 10 and 40 give 30,
    // although isPointInside accepts both 10 and 40.
    static T width(const R& r) { return minus(r.LowerRightCorner.X, r.UpperLeftCorner.X); }
    static T height(const R& r) { return minus(r.LowerRightCorner.Y, r.UpperLeftCorner.Y); }
    static D size(const R& r) { return D(width(r), height(r)); }
    // All four edges belong to the rectangle.
    static bool inside(const R& r, const P& p)
    {
        return r.UpperLeftCorner.X <= p.X && p.X <= r.LowerRightCorner.X && r.UpperLeftCorner.Y <= p.Y &&
               p.Y <= r.LowerRightCorner.Y;
    }
    // Moves the rectangle, never resizing it, until it lies within the other one. Returns whether
    // it fits, not whether it moved: true also when it was already inside.
    static bool constrainTo(R& r, const R& o)
    {
        // Checked on both axes before any move, so a false result leaves the rectangle untouched
        // even if one axis alone would have fitted.
        if (width(o) < width(r) || height(o) < height(r))
            return false;
        auto shift = [&r](T dx, T dy) { moveBy(r, P(dx, dy)); };
        // A rectangle from 90 to 110 within 0 to 100 shifts by -10 to 80 to 100. As its width
        // fits, this cannot push its left edge past the other's left edge.
        if (r.LowerRightCorner.X > o.LowerRightCorner.X)
            shift(minus(o.LowerRightCorner.X, r.LowerRightCorner.X), 0);
        if (r.LowerRightCorner.Y > o.LowerRightCorner.Y)
            shift(0, minus(o.LowerRightCorner.Y, r.LowerRightCorner.Y));
        // Handles the opposite side: -5 to 15 within 0 to 100 shifts by 5 to 0 to 20.
        if (r.UpperLeftCorner.X < o.UpperLeftCorner.X)
            shift(minus(o.UpperLeftCorner.X, r.UpperLeftCorner.X), 0);
        if (r.UpperLeftCorner.Y < o.UpperLeftCorner.Y)
            shift(0, minus(o.UpperLeftCorner.Y, r.UpperLeftCorner.Y));
        return true;
    }

    // The position and dimension types of the same number kind must be registered already, since
    // the constructors, methods and properties here name them.
    static void add(asIScriptEngine* engine, const PlaneNames& n, bool withConstrain)
    {
        registerType<R>(engine, n.rect, n);
        constructors(engine, n.rect, n,
                     {
                         {"void f()", asFUNCTION(make)},
                         {"void f({S},{S},{S},{S})", asFUNCTION(makeCoords)},
                         {"void f(const {P} &in, const {P} &in)", asFUNCTION(makeCorners)},
                         {"void f(const {P} &in, const {D} &in)", asFUNCTION(makeSized)},
                     });
        methods(engine, n.rect, n,
                {{"{R}& opAssign(const {R} &in)", asFUNCTION(assign)},
                 {"{R}& opAddAssign(const {P} &in)", asFUNCTION(moveBy)}});
        // A separate step because only one of the two rectangle types offers this method; it keeps
        // its place between the operators and the getters.
        if (withConstrain)
            methods(engine, n.rect, n, {{"bool constrainTo(const {R} &in)", asFUNCTION(constrainTo)}});
        methods(engine, n.rect, n,
                {
                    {"{S} getWidth() const", asFUNCTION(width)},
                    {"{S} getHeight() const", asFUNCTION(height)},
                    {"{D} getSize() const", asFUNCTION(size)},
                    {"bool isPointInside(const {P} &in) const", asFUNCTION(inside)},
                });
        engine->RegisterObjectProperty(n.rect, spell("{P} UpperLeftCorner", n).c_str(), asOFFSET(R, UpperLeftCorner));
        engine->RegisterObjectProperty(n.rect, spell("{P} LowerRightCorner", n).c_str(),
                                       asOFFSET(R, LowerRightCorner));
        // A second name for the same bytes as UpperLeftCorner: a write through either shows in
        // both.
        engine->RegisterObjectProperty(n.rect, spell("{P} upperLeft", n).c_str(), asOFFSET(R, UpperLeftCorner));
    }
};

// --- Color ---

void constructColourARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b, void* memory)
{
    // Alpha comes first, as in the script constructor: (255,16,32,48) is the word 0xFF102030.
    new (memory) SColor(a, r, g, b);
}
void constructColourWord(uint32_t argb, void* memory) { new (memory) SColor(argb); }

ScriptString* formatColour(const SColor& colour)
{
    // Eight hexadecimal digits and the terminating zero. Leading zeros are kept, so the text
    // always has eight digits, alpha first: "FF102030".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", unsigned(colour.color));
    return ScriptString::fromUtf8(text);
}

// d = 1 gives this colour and d = 0 the other; each channel truncated toward zero.
SColor interpolateColour(const SColor& self, const SColor& other, float d)
{
    // Keeps each mixed channel within 0 to 255; with d = 2, mixing 200 and 100 would give 300.
    d = std::clamp(d, 0.f, 1.f);
    // NaN passes through the clamp because its comparisons are all false, and converting it to an
    // unsigned channel would be undefined. It counts as 0, which yields the other colour.
    if (std::isnan(d))
        d = 0;
    // With d = 0.25, channels 200 and 100 give 50 + 75 = 125. Alpha is mixed like the colour
    // channels.
    auto mix = [d](unsigned a, unsigned b) { return unsigned(float(a) * d + float(b) * (1.f - d)); };
    return SColor(mix(self.getAlpha(), other.getAlpha()), mix(self.getRed(), other.getRed()),
                  mix(self.getGreen(), other.getGreen()), mix(self.getBlue(), other.getBlue()));
}

// One 32-bit word 0xAARRGGBB; the byte properties name its bytes from the lowest up (little-endian x86-64).
void registerColour(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Color", sizeof(SColor),
                               asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<SColor>());
    const char* const bytes[] = {"uint8 B", "uint8 G", "uint8 R", "uint8 A"};
    // The index doubles as the byte offset, so the order of the names above decides which byte
    // each property reaches.
    for (int i = 0; i < 4; ++i)
        engine->RegisterObjectProperty("Color", bytes[i], i);
    engine->RegisterObjectBehaviour("Color", asBEHAVE_CONSTRUCT, "void f(uint8, uint8, uint8, uint8)",
                                    asFUNCTION(constructColourARGB), asCALL_CDECL_OBJLAST);
    engine->RegisterObjectBehaviour("Color", asBEHAVE_CONSTRUCT, "void f(uint32)", asFUNCTION(constructColourWord),
                                    asCALL_CDECL_OBJLAST);
    // Needs the string type on this engine beforehand. The handle is declared without "+", so the
    // script takes over the returned reference.
    engine->RegisterObjectMethod("Color", "string@ format() const", asFUNCTION(formatColour), asCALL_CDECL_OBJFIRST);
    engine->RegisterObjectMethod("Color", "Color interpolate(const Color &in, float)", asFUNCTION(interpolateColour),
                                 asCALL_CDECL_OBJFIRST);
}

} // namespace

// Positions and dimensions go in before rectangles, whose declarations use both. Each type name
// can be registered only once per engine, so this runs once for each engine.
void registerPlaneValueTypes(asIScriptEngine* engine)
{
    Pos<float>::add(engine, floatNames);
    Pos<int>::add(engine, intNames);
    Dim<float>::add(engine, floatNames);
    Dim<int>::add(engine, intNames);
    Rect<float>::add(engine, floatNames, false);
    // Only the integer rectangle gets constrainTo; a script calling it on a rectf does not
    // compile.
    Rect<int>::add(engine, intNames, true);
    registerColour(engine);
}
