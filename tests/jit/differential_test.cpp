// Hand-written scripts run interpreted and under the compiler: the same result, trace, globals and exception.
#include <gtest/gtest.h>

#include "jit/internal/asCJITCompiler.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/native_rows.h"

namespace {

// Runs a table of small scripts through runBoth, once interpreted and once under the compiler, and
// compares the two records. The scripts aim at places where machine code and interpreter could
// part: wrapping widths, shift counts beyond the operand's size, signed against unsigned
// comparison, division edges, switches, globals and calls. One test uses the compiler's default
// options and then checks its coverage; the other repeats the table with the switch left to the
// interpreter. One compiler serves all the scripts of a test, so its coverage is a sum over the
// table.
struct Script {
    // Printed with a failure, and the only thing that tells which script of the table differed.
    const char* name;
    // Has to define `int64 run()`, since both tests look up that declaration.
    const char* text;
};

// Each runs `int64 run()`.
const Script scripts[] = {
    {"sum loop", R"(
int64 run() {
    int64 sum = 0;
    for (int i = 0; i < 1000; i++)
        sum += i;
    record(sum);
    return sum;
})"},
    {"nested loops, break and continue", R"(
int64 run() {
    int64 total = 0;
    for (int i = 0; i < 20; i++) {
        if (i % 3 == 0) continue;
        for (int j = i; j > 0; j -= 2) {
            if (j == 7) break;
            total += i * j;
        }
        record(total);
    }
    int k = 0;
    while (true) { k += 3; if (k > 50) break; }
    do { k--; } while (k > 40);
    return total * 100 + k;
})"},
    {"small integer widths wrap", R"(
int64 run() {
    int8 a = 120; a += 10; record(a);
    uint8 b = 250; b += 10; record(b);
    int16 c = 32000; c += 1000; record(c);
    uint16 d = 10; d -= 20; record(d);
    int8 e = -128; e = -e; record(e);
    uint8 f = 0x80; int g = f; record(g);
    int8 h = int8(0x80); int i = h; record(i);
    uint16 m = 0xFFFF; m++; record(m);
    int8 n = 127; n++; record(n);
    int16 o = -32768; o--; record(o);
    return a + b + c + d;
})"},
    {"32-bit arithmetic edges", R"(
int64 run() {
    int big = 0x7FFFFFFF; big++; record(big);
    int small = -2147483647 - 1; small--; record(small);
    uint u = 0; u--; record(u);
    int m = 46341; m = m * m; record(m);
    record(-7 / 2 + 0); int x = -7; record(x / 2); record(x % 2); record(7 % -2);
    uint y = 0xFFFFFFFF; record(y / 2); record(y % 10);
    int z = 100; z *= -3; z -= 7; z += 1000; record(z);
    record(z * 7 + 3); record(z - 1000000);
    return big;
})"},
    {"bitwise and shifts", R"(
int64 run() {
    int a = 0x0F0F; int b = 0x3C3C;
    record(a & b); record(a | b); record(a ^ b); record(~a);
    for (int s = 0; s < 40; s += 3) {
        record(a << s); record(-a >> s); record(-a >>> s);
        uint us = 0x80000000; record(us >> s); record(us << s);
    }
    int64 w = -8; record(w >> 1); record(w >>> 1); record(w << 60);
    for (uint s = 0; s < 70; s += 9) { record(w << s); record(w >> s); record(w >>> s); }
    return a ^ b;
})"},
    {"comparisons signed and unsigned", R"(
int64 run() {
    int a = -1; uint b = 1; uint c = 0xFFFFFFFF;
    int64 r = 0;
    if (a < 0) r += 1;
    if (c > b) r += 10;
    if (int(c) < int(b)) r += 100;
    int64 p = -5; uint64 q = 3; uint64 big = 0xFFFFFFFFFFFFFFFF;
    if (p < int64(q)) r += 1000;
    if (big > q) r += 10000;
    for (int i = -3; i <= 3; i++) {
        bool lt = i < 0, eq = i == 0, ge = i >= 0, ne = i != 1, gt = i > 1, le = i <= -1;
        record((lt ? 1 : 0) + (eq ? 2 : 0) + (ge ? 4 : 0) + (ne ? 8 : 0) + (gt ? 16 : 0) + (le ? 32 : 0));
        if (i > 2 || i < -2) record(i * 1000);
        if (!(i == 0) && i != 1) record(-i);
    }
    return r;
})"},
    {"64-bit arithmetic", R"(
int64 run() {
    int64 a = 0xFFFFFFFF; a += 1; record(a);
    int64 b = 0x100000000; b -= 1; record(b);
    int64 c = 1; c = -c; record(c);
    uint64 d = 0; d--; record(d);
    int64 e = 3037000500; e *= e; record(e);
    int64 f = -9223372036854775807 - 1; record(f / 3); record(f % 7);
    uint64 g = 0xFFFFFFFFFFFFFFFF; record(g / 3); record(g % 1000);
    int64 h = 123456789012; record(h & 0xFFFF); record(h | 1); record(h ^ -1); record(~h);
    int64 k = 5; k++; k--; ++k; record(k);
    int i = int(h); record(i); uint u = uint(h); record(int64(u)); int64 back = i; record(back);
    uint64 widened = u; record(widened);
    return h;
})"},
    {"switch dense, sparse and default", R"(
int64 run() {
    int64 total = 0;
    for (int i = -2; i < 12; i++) {
        switch (i) {
        case 0: total += 1; break;
        case 1: total += 10;
        case 2: total += 100; break;
        case 3: case 4: total += 1000; break;
        case 6: total += 10000; break;
        case 7: return total;
        default: total -= 1;
        }
        switch (i * 100) {
        case 100: total += 3; break;
        case 500: total += 5; break;
        case -200: total += 7; break;
        }
        record(total);
    }
    return total;
})"},
    {"globals", R"(
int gInt = 5;
int64 gLong = -3;
uint8 gByte = 200;
int16 gShort = -5;
bool gFlag = false;
uint gUnsigned = 7;
int64 run() {
    for (int i = 0; i < 10; i++) {
        gInt = gInt * 3 + i;
        gLong -= gInt;
        gByte += 13;
        gShort *= -2;
        gFlag = !gFlag;
        gUnsigned = gUnsigned << 1 | 1;
    }
    return gInt + gLong;
})"},
    {"references and out parameters", R"(
void bump(int &inout v, int by) { v += by; }
void split(int64 v, int &out hi, int &out lo) { hi = int(v >> 32); lo = int(v); }
int64 run() {
    int a = 1;
    for (int i = 0; i < 5; i++) bump(a, i);
    int hi, lo;
    split(0x123456789A, hi, lo);
    record(hi); record(lo);
    return a;
})"},
    {"calls and recursion", R"(
int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int64 twice(int64 v) { return passThrough(v) * 2; }
int64 run() {
    record(fib(15));
    int64 s = 0;
    for (int i = 0; i < 10; i++) s += twice(i);
    return s;
})"},
    {"booleans from natives and logic", R"(
bool odd(int v) { return (v & 1) != 0; }
int64 run() {
    int64 r = 0;
    if (wideBool()) r += 1;
    if (!wideBool()) r += 2;
    bool b = wideBool(); if (b) r += 4;
    bool c = wideBool() || odd(3); if (c) r += 8;
    bool d = wideBool() && odd(3); if (d) r += 16;
    for (int i = 0; i < 6; i++) if (odd(i) == (i % 2 == 1)) r += 100;
    bool x = true, y = false;
    if (x ^^ y) r += 1000;
    if (x != y) r += 10000;
    return r;
})"},
    {"division by zero raises at its line", R"(
int64 run() {
    int64 s = 0;
    for (int i = 5; i >= -1; i--) {
        s += 100 / i;
        record(s);
    }
    return s;
})"},
    {"modulo by zero", R"(
int64 run() {
    uint d = 3; uint s = 0;
    for (int i = 0; i < 5; i++) { s += 1000 % d; d--; record(s); }
    return s;
})"},
    {"64-bit division by zero", R"(
int64 run() {
    int64 s = 1;
    for (int64 i = 3; i > -3; i--) { s = s * 7 + 1000000000000 / i; record(s); }
    return s;
})"},
    {"unsigned 64-bit remainder by zero", R"(
int64 run() {
    uint64 d = 2;
    uint64 s = 0xFFFFFFFFFFFF;
    while (true) { s = s % d + s / d; d--; record(int64(s)); }
    return int64(s);
})"},
    {"INT_MIN / -1", R"(
int64 run() {
    int m = -2147483647 - 1;
    int d = 1;
    for (int i = 0; i < 3; i++) { record(m / d); d -= 1; }
    return m;
})"},
    {"INT_MIN % -1", R"(
int64 run() {
    int m = -2147483647 - 1;
    int d = -1;
    record(m % d);
    return m;
})"},
    {"INT64_MIN / -1", R"(
int64 run() {
    int64 m = -9223372036854775807 - 1;
    int64 d = -1;
    record(m / d);
    return m;
})"},
    {"INT64_MIN % -1", R"(
int64 run() {
    int64 m = -9223372036854775807 - 1;
    int64 d = -1;
    record(m % d);
    return m;
})"},
};

// No expected values are written down: the interpreter's run is the reference. In the script that
// divides by zero, for example, 100 / i for i from 5 down to 1 records 20, 45, 78, 128 and 228,
// and then i = 0 raises; the compiled run has to leave the same five records before the same
// exception.
TEST(Differential, HandWrittenScriptsRunAlikeWithAndWithoutTheCompiler)
{
    // Outlives every engine that runBoth attaches it to, and gathers the coverage checked after
    // the loop.
    asCJITCompiler compiler;
    for (const Script& script : scripts) {
        const BothRuns runs = runBoth(&compiler, script.text, "int64 run()");
        // ASSERT, because a script that does not build tests nothing: two runs that never started
        // could compare equal.
        ASSERT_EQ(runs.interpreted.buildErrors, "") << script.name;
        // EXPECT, so that the remaining scripts still run after a difference. Small widths are a
        // typical case: int8 120 + 10 has to be stored as -126, so compiled code that kept the
        // full 130 in a register would record another number.
        EXPECT_EQ(runs.compiled, runs.interpreted) << script.name;
    }
    // Comes after the loop because no single script uses all the instructions; only the sum over
    // the table can answer for the rows. Equal results cannot replace this check, as code left to
    // the interpreter gives them too.
    expectNativeRowsStayedNative(compiler.coverage());
}

// Covers the way out of compiled code at a switch and the way back in at the chosen case. In the
// switch script i = 1 falls through from 10 to 100 and then gains 3 from the sparse switch, taking
// total from 6 to 119; at i = 7 the function returns 12223 from inside the loop. Resuming at a
// wrong case would change these numbers.
TEST(Differential, TheSwitchRunsAlikeWhenLeftToTheInterpreter)
{
    // The option is the only difference from the test above, so a failure here alone points to the
    // passage between compiled code and interpreter around a switch.
    asCJITCompiler compiler(asCJITCompiler::OptVmSwitch);
    // The whole table runs again, not just the switch script, so the option is also shown to leave
    // the other scripts' results alone.
    for (const Script& script : scripts) {
        const BothRuns runs = runBoth(&compiler, script.text, "int64 run()");
        // Build errors are not checked separately, because the test above already requires each of
        // these texts to build.
        EXPECT_EQ(runs.compiled, runs.interpreted) << script.name;
    }
}

} // namespace
