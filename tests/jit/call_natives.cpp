// The call tests' natives: every argument they receive goes into the call trace, so a value marshalled wrongly
// shows as a difference between the interpreted and the compiled run.
#include "tests/jit/call_natives.h"

#include <cstring>
#include <string>

#include "script/registration.h"
#include "script/script_exception.h"

using namespace AngelScript;

// rsp + 8 at a function's first instruction (before anything is pushed) is the caller's rsp at its call; its low
// four bits must be zero. In assembly, since a compiled function may realign its own stack.
extern "C" int qvStackMisalignment();
asm(R"(
    .text
    .globl qvStackMisalignment
    .type qvStackMisalignment, @function
qvStackMisalignment:
    lea 8(%rsp), %rax
    and $15, %eax
    ret
    .size qvStackMisalignment, .-qvStackMisalignment
)");

namespace {

std::vector<int64_t> received;

void note(int64_t v) { received.push_back(v); }

// The sums below wrap, as script integers do: the fuzz target passes any values at all, and an overflow in the
// native itself would be the sanitizer's finding instead of the compiler's.
int64_t wrap(uint64_t v) { return int64_t(v); }
int wrap32(uint64_t v) { return int(uint32_t(v)); }
void note(double v)
{
    int64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    received.push_back(bits);
}

asINT64 mixInts(int8_t a, uint8_t b, int16_t c, uint16_t d, int e, unsigned f, asINT64 g, asQWORD h, bool i)
{
    for (int64_t v : {int64_t(a), int64_t(b), int64_t(c), int64_t(d), int64_t(e), int64_t(f), g, int64_t(h),
                      int64_t(i)})
        note(v);
    return wrap(uint64_t(a) + 3 * uint64_t(b) + 5 * uint64_t(c) + 7 * uint64_t(d) + 11 * uint64_t(int64_t(e)) +
                13 * uint64_t(f) + uint64_t(g) + h + (i ? 1000 : 0));
}

double mixFloats(float a, double b, float c, double d, float e, double f, float g, double h, float i)
{
    for (double v : {double(a), b, double(c), d, double(e), f, double(g), h, double(i)})
        note(v);
    return a - b + c * 2 - d + e * 3 - f + g * 4 - h + i * 5;
}

double sevenAndNine(int i1, float f1, double f2, asINT64 i2, float f3, int i3, double f4, float f5, int i4,
                    double f6, int i5, float f7, int i6, double f8, float f9, int i7)
{
    for (int64_t v : {int64_t(i1), i2, int64_t(i3), int64_t(i4), int64_t(i5), int64_t(i6), int64_t(i7)})
        note(v);
    for (double v : {double(f1), f2, double(f3), f4, double(f5), f6, double(f7), f8, double(f9)})
        note(v);
    return (i1 + i2 + i3 + i4 + i5 + i6 + i7) * 0.5 + f1 + f2 + f3 + f4 + f5 + f6 + f7 + f8 + f9 * 1000;
}

float halve(float v) { return v / 2; }
int8_t narrow(int v) { return int8_t(v); }
bool isOdd(int v) { return (v & 1) != 0; }
double twice(double v) { return v * 2; }
void addTo(int& into, int v) { into = wrap32(uint64_t(into) + uint64_t(v)); }
int readRef(const int& v) { return wrap32(uint64_t(v) * 3); }
void writeOut(int& out, int v) { out = v - 1; }

int raiseIfNegative(int v)
{
    if (v < 0)
        setScriptException("Negative value");
    return v + 1;
}

int raiseMarkedDirect()
{
    setScriptException("Raised where nobody hears it");
    return 7;
}

// A shape whose area the derived class decides: the registered method pointer is virtual.
struct Shape {
    virtual ~Shape() = default;
    virtual int area(int scale) const { return scale; }
};
struct Square : Shape {
    int side = 6;
    int area(int scale) const override
    {
        note(int64_t(scale));
        return wrap32(uint64_t(side * side) * uint64_t(int64_t(scale)));
    }
};

// The tally is the second base of its class: its methods reach it through a this-adjustment.
struct Padding {
    virtual ~Padding() = default;
    int64_t filler[3] = {111, 222, 333};
};
struct Counter {
    virtual ~Counter() = default;
    int64_t count = 0;
    int slots[8] = {};
    asINT64 add(asINT64 by)
    {
        note(by);
        count = wrap(uint64_t(count) + uint64_t(by));
        return count;
    }
    virtual asINT64 scaled(int factor) const { return wrap(uint64_t(count) * uint64_t(int64_t(factor))); }
    int& slot(unsigned at) { return slots[at & 7]; }
    void setCount(int v) { count = v; }
};
struct Tally : Padding, Counter {
    asINT64 scaled(int factor) const override
    {
        return wrap(uint64_t(count) * uint64_t(int64_t(factor)) + uint64_t(filler[1]));
    }
};

Square theSquare;
Tally theTally;

Shape* square() { return &theSquare; }
Tally* tally() { return &theTally; }
asINT64 countOf(Tally* t) { return t ? t->count : -1; }
asINT64 plus(Tally* t, asINT64 by) { return wrap(uint64_t(t->count) + uint64_t(by)); }
asINT64 sumWith(int a, int b, int c, int d, int e, int f, Tally* t)
{
    for (int64_t v : {a, b, c, d, e, f})
        note(v);
    return wrap(uint64_t(t->count) + uint64_t(int64_t(a)) + 2 * uint64_t(int64_t(b)) + 3 * uint64_t(int64_t(c)) +
                4 * uint64_t(int64_t(d)) + 5 * uint64_t(int64_t(e)) + 6 * uint64_t(int64_t(f)));
}

void registerTypes(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Shape", 0, asOBJ_REF | asOBJ_NOCOUNT);
    engine->RegisterObjectType("Tally", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerScriptMethods(engine, "Shape", {{"int area(int) const", asMETHOD(Shape, area), asCALL_THISCALL, true}});
    registerScriptMethods(engine, "Tally",
                          {
                              // asMETHODPR converts the base's member pointer into Tally's, with the
                              // this-adjustment; asMETHOD would reinterpret it and call with the wrong object.
                              {"int64 add(int64)", asMETHODPR(Tally, add, (asINT64), asINT64), asCALL_THISCALL, true},
                              {"int64 scaled(int) const", asMETHODPR(Tally, scaled, (int) const, asINT64),
                               asCALL_THISCALL, true},
                              {"int64 plus(int64)", asFUNCTION(plus), asCALL_CDECL_OBJFIRST, true},
                              {"int64 sumWith(int, int, int, int, int, int)", asFUNCTION(sumWith),
                               asCALL_CDECL_OBJLAST, true},
                              {"int& slot(uint)", asMETHODPR(Tally, slot, (unsigned), int&), asCALL_THISCALL, true},
                              {"void setCount(int)", asMETHODPR(Tally, setCount, (int), void), asCALL_THISCALL,
                               true},
                          });
}

} // namespace

void registerCallNatives(asIScriptEngine* engine)
{
    registerTypes(engine);
    registerScriptFunctions(
        engine,
        {
            {"int64 mixInts(int8, uint8, int16, uint16, int, uint, int64, uint64, bool)", asFUNCTION(mixInts), true},
            {"double mixFloats(float, double, float, double, float, double, float, double, float)",
             asFUNCTION(mixFloats), true},
            {"double sevenAndNine(int, float, double, int64, float, int, double, float, int, double, int, float, "
             "int, double, float, int)",
             asFUNCTION(sevenAndNine), true},
            {"float halve(float)", asFUNCTION(halve), true},
            {"int8 narrow(int)", asFUNCTION(narrow), true},
            {"bool isOdd(int)", asFUNCTION(isOdd), true},
            {"double twice(double)", asFUNCTION(twice), true},
            {"void addTo(int &inout, int)", asFUNCTION(addTo), true},
            {"int readRef(const int &in)", asFUNCTION(readRef), true},
            {"void writeOut(int &out, int)", asFUNCTION(writeOut), true},
            {"int stackMisalignment()", asFUNCTION(qvStackMisalignment), true},
            {"int stackMisalignmentAfter7(int, int, int, int, int, int, int)", asFUNCTION(qvStackMisalignment),
             true},
            {"int stackMisalignmentAfter8(int, int, int, int, int, int, int, int)", asFUNCTION(qvStackMisalignment),
             true},
            {"Shape@ square()", asFUNCTION(square), true},
            {"Tally@ tally()", asFUNCTION(tally), true},
            {"int64 countOf(Tally@)", asFUNCTION(countOf), true},
            {"int raiseIfNegative(int)", asFUNCTION(raiseIfNegative)},
        });
}

void registerWronglyDirectNative(asIScriptEngine* engine)
{
    registerScriptFunctions(engine, {{"int raiseMarkedDirect()", asFUNCTION(raiseMarkedDirect), true}});
}

void resetCallNatives()
{
    received.clear();
    theSquare = Square();
    theTally = Tally();
}

std::vector<int64_t> callTrace() { return received; }
