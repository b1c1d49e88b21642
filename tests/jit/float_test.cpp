// Floating point as the interpreter gives it, which generated code must give too, bit for bit: arithmetic with its
// zero divisors, NaN and infinity comparisons, increments, and every conversion over its edges (NaN, the
// infinities, -1.0 to unsigned, 2^31, 2^63, a value that rounds twice the naive way, -0.0, denormals).
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "jit/internal/asCJITCompiler.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/native_rows.h"

using namespace AngelScript;

namespace {

// Globals for the increments (which go through an address), and locals with the edge values: the script compiler
// folds no variable, so each operation runs at run time. A float NaN made as inf - inf is x86's default NaN.
const char* const prelude = R"(
float gF = 16777216.0f;
double gD = 9007199254740992.0;
float gNaN = 0;
)";
const char* const edgeLocals = R"(
    float big = 1e30f; float inf = big * big; float nan = inf - inf; float tiny = 1e-30f; float den = tiny * 1e-10f;
    double dbig = 1e300; double dinf = dbig * dbig; double dnan = dinf - dinf; double dtiny = 1e-300;
    double dden = dtiny * 1e-20; float zero = 0; float negZero = -zero; double dzero = 0; double dnegZero = -dzero;
)";

struct FloatCase {
    const char* returns; // the return type of `run`
    const char* body;
    uint64_t bits;         // the interpreter's result, to the width of the return type
    const char* exception; // or the interpreter's exception text
};

// All six comparisons of a and b as one number: 1 <, 2 ==, 4 >, 8 !=, 16 <=, 32 >=.
#define COMPARE_ALL(a, b)                                                                                        \
    "return (" a " < " b " ? 1 : 0) + (" a " == " b " ? 2 : 0) + (" a " > " b " ? 4 : 0) + (" a " != " b       \
    " ? 8 : 0) + (" a " <= " b " ? 16 : 0) + (" a " >= " b " ? 32 : 0);"

const FloatCase arithmetic[] = {
    {"float", "float a = 0.1f; float b = 0.2f; return a + b;", 0x3E99999A, nullptr},
    {"float", "return inf - inf;", 0xFFC00000, nullptr},
    {"float", "float h = 0.5f; return den * h;", 0x00008B61, nullptr},
    {"float", "float one = 1; return one / den;", 0x7F800000, nullptr},
    {"float", "float a = 5; return a / negZero;", 0, "Divide by zero"},
    {"float", "float a = 5; return a / zero;", 0, "Divide by zero"},
    {"float", "float a = 5; return a / nan;", 0xFFC00000, nullptr},
    {"float", "float a = 5.5f; float b = 2; return a % b;", 0x3FC00000, nullptr},
    {"float", "float a = -5.5f; float b = 2; return a % b;", 0xBFC00000, nullptr},
    {"float", "float a = 5; return a % negZero;", 0, "Divide by zero"},
    {"float", "float a = 5; return a % inf;", 0x40A00000, nullptr},
    {"float", "float b = 3; return negZero - zero * b;", 0x80000000, nullptr},
    {"float", "return -zero;", 0x80000000, nullptr},
    {"float", "return -nan;", 0x7FC00000, nullptr},
    {"float", "float a = 1.5f; return a + 2.25f;", 0x40700000, nullptr},
    {"float", "float a = 1.5f; return a - 2.25f;", 0xBF400000, nullptr},
    {"float", "float a = 1.5f; return a * 2.25f;", 0x40580000, nullptr},
    {"float", "return big * 1e10f;", 0x7F800000, nullptr},
    {"float", "gF++; return gF;", 0x4B800000, nullptr}, // 2^24 + 1 rounds back to 2^24
    {"float", "gF--; gF--; return gF;", 0x4B7FFFFE, nullptr},
    {"float", "gNaN = nan; gNaN++; return gNaN;", 0xFFC00000, nullptr},
    {"double", "double a = 0.1; double b = 0.2; return a + b;", 0x3FD3333333333334, nullptr},
    {"double", "return dinf - dinf;", 0xFFF8000000000000, nullptr},
    {"double", "double a = 1; double b = 3; return a / b - a * b;", 0xC005555555555555, nullptr},
    {"double", "double a = 7; return a / dnegZero;", 0, "Divide by zero"},
    {"double", "double a = 7; return a / dnan;", 0xFFF8000000000000, nullptr},
    {"double", "double a = -7.25; double b = 2; return a % b;", 0xBFF4000000000000, nullptr},
    {"double", "double a = 7; return a % dzero;", 0, "Divide by zero"},
    {"double", "return -dzero;", 0x8000000000000000, nullptr},
    {"double", "return dden * 0.5;", 0x3F4, nullptr}, // denormal
    {"double", "gD++; return gD;", 0x4340000000000000, nullptr}, // 2^53 + 1 rounds back to 2^53
    {"double", "gD--; return gD;", 0x433FFFFFFFFFFFFF, nullptr},
};

const FloatCase comparisons[] = {
    // 2.35's interpreter compares values, not their difference: +inf equals +inf, and a NaN counts as greater.
    {"int", "float a = 1; float b = 2; " COMPARE_ALL("a", "b"), 25, nullptr},
    {"int", "float a = 2; float b = 1; " COMPARE_ALL("a", "b"), 44, nullptr},
    {"int", "float b = inf; " COMPARE_ALL("inf", "b"), 50, nullptr},
    {"int", "float a = -inf; " COMPARE_ALL("a", "inf"), 25, nullptr},
    {"int", "float b = 1; " COMPARE_ALL("nan", "b"), 44, nullptr},
    {"int", "float a = 1; " COMPARE_ALL("a", "nan"), 44, nullptr},
    {"int", COMPARE_ALL("nan", "nan"), 44, nullptr},
    {"int", COMPARE_ALL("negZero", "zero"), 50, nullptr},
    {"int", COMPARE_ALL("den", "zero"), 44, nullptr},
    {"int", COMPARE_ALL("nan", "1.0f"), 44, nullptr},
    {"int", COMPARE_ALL("inf", "1.0f"), 44, nullptr},
    {"int", COMPARE_ALL("negZero", "0.0f"), 50, nullptr},
    {"int", COMPARE_ALL("den", "0.0f"), 44, nullptr},
    {"int", "float a = -1; " COMPARE_ALL("a", "0.5f"), 25, nullptr},
    {"int", "double b = dinf; " COMPARE_ALL("dinf", "b"), 50, nullptr},
    {"int", "double b = 1; " COMPARE_ALL("dnan", "b"), 44, nullptr},
    {"int", "double a = -1; double b = -0.5; " COMPARE_ALL("a", "b"), 25, nullptr},
    {"int", COMPARE_ALL("dnegZero", "dzero"), 50, nullptr},
    {"int", COMPARE_ALL("dden", "dzero"), 44, nullptr},
};

const FloatCase conversions[] = {
    // float and double to 32-bit integers: out of range and NaN give 0x80000000; unsigned goes through int.
    {"int", "return int(nan);", 0x80000000, nullptr},
    {"int", "return int(inf);", 0x80000000, nullptr},
    {"int", "float a = -3.9f; return int(a);", 0xFFFFFFFD, nullptr},
    {"int", "float a = 2147483648.0f; return int(a);", 0x80000000, nullptr},
    {"int", "return int(den);", 0, nullptr},
    {"uint", "float a = -1; return uint(a);", 0xFFFFFFFF, nullptr},
    {"uint", "float a = 3.9f; return uint(a);", 3, nullptr},
    {"uint", "float a = 2147483648.0f; return uint(a);", 0x80000000, nullptr},
    {"uint", "float a = 3e9f; return uint(a);", 0x80000000, nullptr},
    {"uint", "return uint(-inf);", 0x80000000, nullptr},
    {"int", "double a = -2147483648.9; return int(a);", 0x80000000, nullptr},
    {"int", "return int(dnan);", 0x80000000, nullptr},
    {"uint", "double a = 4294967295.0; return uint(a);", 0x80000000, nullptr},
    {"uint", "double a = -1; return uint(a);", 0xFFFFFFFF, nullptr},
    {"int8", "float a = 300; return int8(a);", 0x2C, nullptr},
    {"uint16", "double a = -1; return uint16(a);", 0xFFFF, nullptr},
    // to 64-bit integers: the unsigned ones go through int64 in 2.35.
    {"int64", "return int64(nan);", 0x8000000000000000, nullptr},
    {"int64", "float a = -1; return int64(a);", 0xFFFFFFFFFFFFFFFF, nullptr},
    {"int64", "float a = 9223372036854775808.0f; return int64(a);", 0x8000000000000000, nullptr},
    {"uint64", "float a = -1; return uint64(a);", 0xFFFFFFFFFFFFFFFF, nullptr},
    {"uint64", "float a = 9223372036854775808.0f; return uint64(a);", 0x8000000000000000, nullptr},
    {"uint64", "float a = 1e19f; return uint64(a);", 0x8000000000000000, nullptr},
    {"uint64", "return uint64(inf);", 0x8000000000000000, nullptr},
    {"uint64", "float a = 1099511627776.5f; return uint64(a);", 1099511627776, nullptr},
    {"int64", "double a = -9.5; return int64(a);", 0xFFFFFFFFFFFFFFF7, nullptr},
    {"int64", "return int64(dinf);", 0x8000000000000000, nullptr},
    {"uint64", "double a = -1; return uint64(a);", 0xFFFFFFFFFFFFFFFF, nullptr},
    {"uint64", "double a = 1e19; return uint64(a);", 0x8000000000000000, nullptr},
    {"uint64", "return uint64(dnan);", 0x8000000000000000, nullptr},
    {"uint64", "double a = 4503599627370497.0; return uint64(a);", 4503599627370497, nullptr},
    // integers to float and double, rounded once to nearest even.
    {"float", "int a = 0x7FFFFFFF; return float(a);", 0x4F000000, nullptr},
    {"float", "int a = -16777217; return float(a);", 0xCB800000, nullptr},
    {"float", "uint a = 0xFFFFFFFF; return float(a);", 0x4F800000, nullptr},
    {"float", "uint a = 0x80000001; return float(a);", 0x4F000000, nullptr},
    {"float", "int64 a = -1; return float(a);", 0xBF800000, nullptr},
    {"float", "int64 a = 0x7FFFFFFFFFFFFFFF; return float(a);", 0x5F000000, nullptr},
    {"float", "uint64 a = 0x8000008000000001; return float(a);", 0x5F000001, nullptr},
    {"float", "uint64 a = 0x8000008000000000; return float(a);", 0x5F000000, nullptr},
    {"float", "uint64 a = 0xFFFFFFFFFFFFFFFF; return float(a);", 0x5F800000, nullptr},
    {"float", "uint64 a = 0x7FFFFFFFFFFFFFFF; return float(a);", 0x5F000000, nullptr},
    {"float", "uint64 a = 16777217; return float(a);", 0x4B800000, nullptr},
    {"double", "int a = -2147483647 - 1; return double(a);", 0xC1E0000000000000, nullptr},
    {"double", "uint a = 0xFFFFFFFF; return double(a);", 0x41EFFFFFFFE00000, nullptr},
    {"double", "int64 a = -9007199254740993; return double(a);", 0xC340000000000000, nullptr},
    {"double", "uint64 a = 0x8000000000000401; return double(a);", 0x43E0000000000001, nullptr},
    {"double", "uint64 a = 0x8000000000000400; return double(a);", 0x43E0000000000000, nullptr},
    {"double", "uint64 a = 0xFFFFFFFFFFFFFFFF; return double(a);", 0x43F0000000000000, nullptr},
    {"double", "uint64 a = 9007199254740993; return double(a);", 0x4340000000000000, nullptr},
    // between float and double.
    {"float", "return float(dden);", 0, nullptr},
    {"float", "return float(dbig);", 0x7F800000, nullptr},
    {"float", "return float(dnan);", 0xFFC00000, nullptr},
    {"float", "return float(dnegZero);", 0x80000000, nullptr},
    {"float", "double a = 0.1; return float(a);", 0x3DCCCCCD, nullptr},
    {"double", "return double(den);", 0x37A16C2000000000, nullptr},
    {"double", "return double(nan);", 0xFFF8000000000000, nullptr},
    {"double", "return double(negZero);", 0x8000000000000000, nullptr},
};

void expectAsTheInterpreter(asCJITCompiler& compiler, const FloatCase& c)
{
    const std::string script =
        std::string(prelude) + c.returns + " run() {" + edgeLocals + "    " + c.body + "\n}\n";
    const std::string decl = std::string(c.returns) + " run()";
    const BothRuns runs = runBoth(&compiler, script, decl.c_str());
    ASSERT_EQ(runs.interpreted.buildErrors, "") << c.body;
    EXPECT_EQ(runs.compiled, runs.interpreted) << c.body;
    if (c.exception) {
        EXPECT_EQ(runs.interpreted.exception, c.exception) << c.body;
        return;
    }
    EXPECT_EQ(runs.interpreted.state, asEXECUTION_FINISHED) << c.body << ": " << runs.interpreted.exception;
    EXPECT_EQ(runs.interpreted.returned, c.bits) << std::hex << c.body;
}

// One compiler over all three tables, so that its coverage shows every floating-point row translated (and proven
// against the interpreter by the cases that reached it) and none left to the interpreter.
TEST(Float, EveryRowGivesTheInterpretersBitsOverItsEdges)
{
    asCJITCompiler compiler;
    for (const std::span<const FloatCase> table : {std::span<const FloatCase>(arithmetic),
                                                    std::span<const FloatCase>(comparisons),
                                                    std::span<const FloatCase>(conversions)})
        for (const FloatCase& c : table)
            expectAsTheInterpreter(compiler, c);
    const JitCoverage coverage = compiler.coverage();
    expectNativeRowsStayedNative(coverage);
    for (asEBCInstr op : floatRows)
        EXPECT_GT(coverage.native[op], 0u) << asBCInfo[op].name << " was never translated";
}

} // namespace
