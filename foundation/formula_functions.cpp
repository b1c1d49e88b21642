// The built-in formula functions and constants.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "foundation/formula.h"
#include "foundation/log.h"

namespace {

// The arguments of a call: the top `count` values of the stack, first argument first.
struct Args {
    FormulaStack& stack;
    // Must not exceed the stack's size, or the unsigned subtractions below wrap around.
    uint16_t count;

    // With the stack at 9, 4, 5 and a count of 2, a[0] is stack[3 - 2 + 0], the 4; the 9 belongs
    // to the surrounding expression.
    float operator[](size_t i) const { return stack[stack.size() - count + i]; }
    const float* begin() const { return stack.data() + stack.size() - count; }
    const float* end() const { return stack.data() + stack.size(); }
    // Replaces the arguments by the result.
    void result(float value) const
    {
        // Two arguments on a stack of three leave 3 - 2 + 1 = 2 entries, the last of which takes
        // the result. Arguments can't be read through this object afterwards.
        stack.resize(stack.size() - count + 1);
        stack.back() = value;
    }
};

// Checks the count; on a mismatch logs `message` and leaves the stack alone.
bool countIs(bool ok, const char* message)
{
    if (!ok)
        logError("%s", message);
    return ok;
}

// The one-argument functions differ only in what they compute and in their message.
template <double (*F)(double), const char* const* Message>
void oneArgument(FormulaStack& stack, uint16_t count)
{
    // One argument makes one result, so the top entry is overwritten in place and the stack keeps
    // its size.
    if (countIs(count == 1, *Message))
        stack.back() = float(F(stack.back()));
}

void fnIf(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count == 3, "Formula error: 'if(cond, true, false)' takes exactly three arguments\n"))
        return;
    const Args a{stack, count};
    // A condition within the single-precision step of 0.000001 around zero counts as false.
    const double tolerance = double(0.000001f);
    const double cond = a[0];
    // Both branches were evaluated before the call, so this only picks a value, and an error in
    // the unused branch is still reported. A condition of 0.0000005 picks a[2]; -1 picks a[1].
    a.result(cond + tolerance >= 0 && cond - tolerance <= 0 ? a[2] : a[1]);
}

void fnMin(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count >= 2, "Formula error: 'min(a,b[,...])' requires at least two arguments\n"))
        return;
    const Args a{stack, count};
    // min_element returns a pointer into the stack; the value is read through it before result()
    // shrinks the stack.
    a.result(*std::min_element(a.begin(), a.end()));
}

void fnMax(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count >= 2, "Formula error: 'max(a,b[,...])' requires at least two arguments\n"))
        return;
    const Args a{stack, count};
    a.result(*std::max_element(a.begin(), a.end()));
}

void fnPow(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count == 2, "Formula error: 'pow(base, exponent)' takes exactly two arguments\n"))
        return;
    const Args a{stack, count};
    a.result(float(std::pow(double(a[0]), double(a[1]))));
}

void fnPoly(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count == 4, "Formula error: 'poly(x,c,b,a)' takes exactly four arguments\n"))
        return;
    const Args a{stack, count};
    // The coefficients come constant first: poly(2, 1, 3, 4) is 4 * 2 * 2 + 3 * 2 + 1 = 23.
    const double x = a[0], c = a[1], b = a[2], sq = a[3];
    a.result(float(sq * x * x + b * x + c));
}

void fnDecay(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count == 2, "Formula error: 'decay(degree, half)' takes exactly two arguments\n"))
        return;
    const Args a{stack, count};
    const double degree = a[0], sum = degree + double(a[1]);
    // Opposite arguments such as 2 and -2 would divide by 0; the degree is returned instead, much
    // as the division operator keeps its dividend.
    if (sum == 0) {
        logError("Formula error: 'decay(degree, half)' call resulted in div by 0\n");
        a.result(a[0]);
        return;
    }
    // Equals half / (degree + half): 1 at degree 0, 0.5 when degree equals half, and decay(1, 3)
    // is 1 - 1 / 4 = 0.75.
    a.result(float(1.0 - degree / sum));
}

void fnWeight(FormulaStack& stack, uint16_t count)
{
    // The even count also keeps a[i + 1] within the arguments in the loop below.
    if (!countIs(count >= 2 && count % 2 == 0,
                 "Formula error: 'Weight(a1,b1[,...,an,bn])' requires pairs of arguments\n"))
        return;
    const Args a{stack, count};
    double sum = 0;
    for (uint16_t i = 0; i < count; i += 2)
        sum += double(a[i]) * double(a[i + 1]);
    // A plain sum of products, not divided by the weights: weight(2, 3, 4, 5) gives 6 + 20 = 26.
    a.result(float(sum));
}

void fnProgress(FormulaStack& stack, uint16_t count)
{
    if (!countIs(count == 3, "Formula error: 'Progress(start, perLevel, level)' takes exactly three arguments\n"))
        return;
    const Args a{stack, count};
    // Levels count from 1, where the start value applies unchanged: progress(10, 5, 1) is 10 and
    // progress(10, 5, 3) is 20.
    a.result(float(double(a[0]) + double(a[1]) * (double(a[2]) - 1.0)));
}

// Wrapped, since the standard library's own functions are not meant to have their address taken.
double expOf(double x) { return std::exp(x); }
double logOf(double x) { return std::log(x); }
double log10Of(double x) { return std::log10(x); }
double sqrtOf(double x) { return std::sqrt(x); }
double ceilOf(double x) { return std::ceil(x); }
double floorOf(double x) { return std::floor(x); }
double negate(double x) { return -x; }
// The boundary is a half: 0.4 gives 1 and 0.5 gives 0. Negative numbers give 1.
double logicalNot(double x) { return x < 0.5 ? 1.0 : 0.0; }

// A string literal can't be a template argument, but the address of a named constant can; that is
// why each message has its own variable.
constexpr const char* expMessage = "Formula error: 'exp(x)' takes exactly one argument\n";
constexpr const char* logMessage = "Formula error: 'log(x)' takes exactly one argument\n";
constexpr const char* log10Message = "Formula error: 'log10(x)' takes exactly one argument\n";
constexpr const char* sqrtMessage = "Formula error: 'sqrt(x)' takes exactly one argument\n";
constexpr const char* ceilMessage = "Formula error: 'ceil(x)' takes exactly one argument\n";
constexpr const char* floorMessage = "Formula error: 'floor(x)' takes exactly one argument\n";
constexpr const char* negateMessage = "Formula error: 'negate(x)' takes exactly one argument\n";
constexpr const char* notMessage = "Formula error: 'not(bool)' takes exactly one argument\n";

// The table sets only the callback, so `native` and `foldable` keep their default of 1. Folding
// still leaves an empty call such as "min()" in place, because it logs its message and pushes no
// result.
struct BuiltIn {
    const wchar_t* name;
    formFuncRef entry;
};

// The entries live as long as the program: the function table points at them.
BuiltIn builtIns[] = {
    {L"if", {fnIf}},
    {L"min", {fnMin}},
    {L"max", {fnMax}},
    {L"exp", {oneArgument<expOf, &expMessage>}},
    {L"log", {oneArgument<logOf, &logMessage>}},
    {L"log10", {oneArgument<log10Of, &log10Message>}},
    {L"pow", {fnPow}},
    {L"sqrt", {oneArgument<sqrtOf, &sqrtMessage>}},
    {L"ceil", {oneArgument<ceilOf, &ceilMessage>}},
    {L"poly", {fnPoly}},
    {L"floor", {oneArgument<floorOf, &floorMessage>}},
    {L"decay", {fnDecay}},
    {L"weight", {fnWeight}},
    {L"negate", {oneArgument<negate, &negateMessage>}},
    {L"progress", {fnProgress}},
    {L"not", {oneArgument<logicalNot, &notMessage>}},
};

}

void registerFormulaFunctions()
{
    // The registry gets pointers into builtIns, not copies, so a change to an entry here shows in
    // the function table.
    for (BuiltIn& b : builtIns)
        addNamedPtr(std::wstring(b.name), formulaFunctions(), &b.entry);
    NamedRegistry<float>& constants = formulaConstants();
    // The same 1 and 0 that the comparison operators yield, so a comparison's result equals `true`
    // or `false` exactly.
    getOrAddNamedFloat(constants, L"true").value = 1.0f;
    getOrAddNamedFloat(constants, L"false").value = 0.0f;
    getOrAddNamedFloat(constants, L"pi").value = 3.14159265358979323846f;
    getOrAddNamedFloat(constants, L"e").value = 2.71828182845904523536f;
}
