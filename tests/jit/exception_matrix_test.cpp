// Every way a script run can fail, interpreted and under the compiler: the exception's text, function and line,
// whether a catch took it, every exception the context reported (those of a destructor inside a release included)
// and what the script did before and after, as a recording native saw it. The interpreter's run is the reference.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/thread_data.h"
#include "jit/internal/asCJITCompiler.h"
#include "script/script_engines.h"
#include "script/script_limits.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script/script_state.h"

using namespace AngelScript;

namespace {

struct FailedRun {
    std::string buildErrors;
    int state = -1;
    uint64_t returned = 0;
    std::vector<std::string> log; // the `log` native's calls, in order: the run's side effects
    std::string exception;        // the uncaught exception the run ended with, with its function and line
    // Every exception the context reported, caught ones and those a destructor raised inside a release included.
    std::vector<std::string> reported;
    std::string stoppedBy; // the game's run limit's reason, when it ended the run
    bool operator==(const FailedRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const FailedRun& run)
{
    out << "{state " << run.state << ", returned " << int64_t(run.returned) << ", log [";
    for (const std::string& line : run.log)
        out << line << "; ";
    out << "], exception \"" << run.exception << "\", reported [";
    for (const std::string& line : run.reported)
        out << line << "; ";
    out << "], stopped by \"" << run.stoppedBy << "\"";
    if (!run.buildErrors.empty())
        out << ", build errors " << run.buildErrors;
    return out << "}";
}

thread_local FailedRun* current = nullptr;

void logNumber(asINT64 value)
{
    if (current)
        current->log.push_back(std::to_string(value));
}

// Natives the compiler must leave to the interpreter (none is marked direct): they raise as the game's natives do.
int refuse(int value)
{
    if (value < 0) {
        asGetActiveContext()->SetException(("refused " + std::to_string(value)).c_str());
        return 0;
    }
    return value * 2;
}

int throwing(int value)
{
    if (value < 0)
        throw std::runtime_error("thrown by a native");
    return value + 1;
}

std::string where(asIScriptContext* context)
{
    const asIScriptFunction* function = context->GetExceptionFunction();
    return std::string(context->GetExceptionString()) + " in " + (function ? function->GetDeclaration() : "?") +
           " line " + std::to_string(context->GetExceptionLineNumber());
}

void onException(asIScriptContext* context, FailedRun* run) { run->reported.push_back(where(context)); }

void countCallbacks(asIScriptContext* context, unsigned* left)
{
    if (*left > 0 && --*left == 0)
        context->Abort();
}

// The session's server engine (the game's array, string and call depth limit) with the natives above, interpreting
// or with a compiler the test owns.
class SessionCompilerLink : public ScriptJitLink {
public:
    explicit SessionCompilerLink(asIJITCompiler* owned) : compiler(owned) {}
    asIJITCompiler* createCompiler() override { return compiler; }
    void destroyCompiler(asIJITCompiler*) override {}

private:
    asIJITCompiler* compiler;
};

class FailingEngine {
public:
    explicit FailingEngine(asIJITCompiler* jit) : link(jit), previous(scriptJitLink.get())
    {
        scriptJitLink.install(&link);
        setUpScriptEngines(jit != nullptr);
        initThreadData();
        asIScriptEngine* const e = scriptState.serverEngine;
        e->RegisterGlobalFunction("void log(int64)", asFUNCTION(logNumber), asCALL_CDECL);
        e->RegisterGlobalFunction("int refuse(int)", asFUNCTION(refuse), asCALL_CDECL);
        e->RegisterGlobalFunction("int throwing(int)", asFUNCTION(throwing), asCALL_CDECL);
    }
    ~FailingEngine()
    {
        releaseScriptEngines();
        initThreadData();
        scriptJitLink.install(previous);
    }
    FailingEngine(const FailingEngine&) = delete;
    FailingEngine& operator=(const FailingEngine&) = delete;

    // `abortAtCallback` not zero: the line callback aborts the run at its n-th call, as a run limit does.
    // `timeLimit` not zero: the game's own run limit arms the context instead.
    FailedRun run(const std::string& script, unsigned abortAtCallback,
                  std::chrono::milliseconds timeLimit = std::chrono::milliseconds(0))
    {
        FailedRun result;
        asIScriptEngine* const engine = scriptState.serverEngine;
        asIScriptModule* const module = engine->GetModule("failing", asGM_ALWAYS_CREATE);
        module->AddScriptSection("failing", script.data(), script.size());
        if (module->Build() < 0) {
            result.buildErrors = "the script did not build (the log has the messages)";
            return result;
        }
        asIScriptContext* const context = engine->CreateContext();
        context->SetExceptionCallback(asFUNCTION(onException), &result, asCALL_CDECL);
        unsigned callbacksLeft = abortAtCallback;
        if (abortAtCallback)
            context->SetLineCallback(asFUNCTION(countCallbacks), &callbacksLeft, asCALL_CDECL);
        std::optional<ScriptRunLimit> limit;
        if (timeLimit.count() > 0)
            limit.emplace(context, timeLimit);
        context->Prepare(module->GetFunctionByDecl("int64 run()"));
        current = &result;
        result.state = context->Execute();
        if (limit)
            result.stoppedBy = limit->why();
        limit.reset();
        if (result.state == asEXECUTION_FINISHED)
            result.returned = context->GetReturnQWord();
        if (result.state == asEXECUTION_EXCEPTION)
            result.exception = where(context);
        context->Release();
        // Whatever the run left (a handle in a global) goes now, destructors logging as they run.
        module->Discard();
        engine->GarbageCollect(asGC_FULL_CYCLE);
        current = nullptr;
        return result;
    }

private:
    SessionCompilerLink link;
    ScriptJitLink* previous;
};

struct FailureCase {
    const char* name;
    const char* script; // defines `int64 run()`
    int state;          // the interpreter's, so that a case that raised nothing cannot pass unseen
    const char* first;  // the start of the first reported exception's text (empty: none)
    unsigned abortAtCallback = 0;
};

// The globals keep divisors and handles out of the compiler's constant folding.
const FailureCase failures[] = {
    {"int division by zero", R"(
int zero = 0;
int64 run() { int a = 7; log(1); int q = a / zero; log(2); return q; })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"int remainder by zero", R"(
int zero = 0;
int64 run() { int a = 7; log(1); return a % zero; })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"int division overflow", R"(
int minusOne = -1;
int64 run() { int a = -2147483647 - 1; log(a); int q = a / minusOne; log(q); return q; })",
     asEXECUTION_EXCEPTION, "Overflow in integer division"},
    {"int remainder overflow", R"(
int minusOne = -1;
int64 run() { int a = -2147483647 - 1; return a % minusOne; })",
     asEXECUTION_EXCEPTION, "Overflow in integer division"},
    {"int64 division by zero and overflow", R"(
int64 zero = 0, minusOne = -1;
int64 run() {
    int64 a = -9223372036854775807 - 1;
    log(a / 3);
    if (a % 5 == 0) log(0);
    log(a / minusOne);
    return a / zero;
})",
     asEXECUTION_EXCEPTION, "Overflow in integer division"},
    {"int64 remainder by zero", R"(
int64 zero = 0;
int64 run() { int64 a = 12345678901; log(a % 7); return a % zero; })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"unsigned division and remainder by zero", R"(
uint zero = 0;
uint64 zero64 = 0;
int64 run() { uint a = 4000000000; log(a / 3); log(a % 7); uint64 b = 18000000000000000000; log(b % 11);
    return b / zero64 + a / zero; })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"float division by zero", R"(
float zero = 0;
int64 run() { float a = 1.5f; log(int(a / 0.5f)); return int64(a / zero); })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"float remainder by zero", R"(
float zero = 0;
int64 run() { float a = 7.5f; log(int(a % 2.0f)); return int64(a % zero); })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"double division and remainder by zero", R"(
double zero = 0;
int64 run() { double a = -3.25; log(int64(a % 2.0)); log(int64(a / 0.25)); return int64(a % zero); })",
     asEXECUTION_EXCEPTION, "Divide by zero"},
    {"a null handle's member", R"(
class Box { int v; Box@ next; void bump() { v++; } }
Box@ none;
int64 run() { Box b; b.v = 3; log(b.v); log(none.v); return 0; })",
     asEXECUTION_EXCEPTION, "Null pointer access"},
    {"a null handle's method", R"(
class Box { int v; Box@ next; void bump() { v++; log(v); } }
Box@ none;
int64 run() { Box b; b.bump(); none.bump(); return b.v; })",
     asEXECUTION_EXCEPTION, "Null pointer access"},
    {"a handle copied into a null object's member", R"(
class Box { int v; Box@ next; }
Box@ none;
int64 run() { Box b; @b.next = Box(); log(b.next is null ? 1 : 0); @none.next = b; return 1; })",
     asEXECUTION_EXCEPTION, "Null pointer access"},
    {"a null registered object's method", R"(
array<int>@ none;
int64 run() { array<int> a = {1, 2}; log(a.length()); none.resize(3); return a.length(); })",
     asEXECUTION_EXCEPTION, "Null pointer access"},
    {"an array index out of range", R"(
int64 run() { array<int> a(3); a[2] = 5; log(a[2]); int i = 3; a[i] = 1; return a[0]; })",
     asEXECUTION_EXCEPTION, "Out of range"},
    {"a native's own exception", R"(
int64 run() { log(refuse(4)); int r = refuse(-3); log(r); return r; })",
     asEXECUTION_EXCEPTION, "refused -3"},
    {"a native's C++ exception", R"(
int64 run() { log(throwing(4)); int r = throwing(-1); log(r); return r; })",
     asEXECUTION_EXCEPTION, "Caught an exception from the application"},
    {"caught in the same function", R"(
int zero = 0;
int64 run() {
    int64 total = 0;
    for (int i = 0; i < 4; i++) {
        try { log(i); total += 12 / (i - 2 + zero); log(total); }
        catch { log(-i); total += 100; }
    }
    return total;
})",
     asEXECUTION_FINISHED, "Divide by zero"},
    {"a native's exception caught in the same function", R"(
int64 run() {
    int r = 0;
    try { r = refuse(5); r += refuse(-5); log(r); } catch { log(-1); }
    try { r += throwing(-2); } catch { log(-2); }
    return r;
})",
     asEXECUTION_FINISHED, "refused -5"},
    {"caught in a calling function", R"(
class Box { int v; }
Box@ none;
int depth(int n) { if (n == 0) return none.v; log(n); return depth(n - 1) + 1; }
int64 run() {
    int r = 0;
    try { r = depth(3); log(r); } catch { log(-1); }
    try { try { r += refuse(-7); } catch { log(-2); r += depth(1); } } catch { log(-3); }
    return r;
})",
     asEXECUTION_FINISHED, "Null pointer access"},
    {"an exception in a destructor", R"(
int zero = 0;
class Noisy { int v; Noisy(int x) { v = x; } ~Noisy() { log(100 + v); log(v / zero); } }
Noisy@ kept;
int64 run() {
    Noisy@ a = Noisy(1);
    @a = null;
    log(2);
    { Noisy b(3); }
    @kept = Noisy(4);
    log(5);
    return 6;
})",
     asEXECUTION_FINISHED, "Divide by zero"},
    {"an exception in a destructor under a catch", R"(
int zero = 0;
class Noisy { int v; Noisy(int x) { v = x; } ~Noisy() { log(100 + v); log(v / zero); } }
int64 run() {
    try { Noisy@ a = Noisy(1); @a = null; log(2); log(3 / zero); } catch { log(-1); }
    return 7;
})",
     asEXECUTION_FINISHED, "Divide by zero"},
    {"an endless loop ended by the run limit", R"(
int counter = 0;
int64 run() { while (true) { counter++; if (counter % 1000 == 0) log(counter); } return 0; })",
     asEXECUTION_ABORTED, "", 5000},
    {"an endless loop of calls ended by the run limit", R"(
int counter = 0;
int step(int x) { counter += x; return counter % 7; }
int64 run() { int r = 0; for (;;) { r += step(r + 1); if (counter % 500 == 0) log(counter); } return r; })",
     asEXECUTION_ABORTED, "", 3000},
    {"recursion too deep for the call stack", R"(
int down(int n) { if (n % 500 == 0) log(n); return down(n + 1) + 1; }
int64 run() { return down(1); })",
     asEXECUTION_EXCEPTION, "Stack overflow"},
    {"recursion too deep, caught by the caller", R"(
int down(int n) { return down(n + 1) + 1; }
int64 run() { int r = 3; try { r = down(1); } catch { log(-1); } return r; })",
     asEXECUTION_FINISHED, "Stack overflow"},
};

TEST(ExceptionMatrix, EveryFailureIsTheInterpretersOwn)
{
    asCJITCompiler compiler;
    for (const FailureCase& failure : failures) {
        FailingEngine interpreter(nullptr);
        FailingEngine compiled(&compiler);
        const FailedRun expected = interpreter.run(failure.script, failure.abortAtCallback);
        const FailedRun actual = compiled.run(failure.script, failure.abortAtCallback);
        ASSERT_TRUE(expected.buildErrors.empty()) << failure.name << ": " << expected.buildErrors;
        EXPECT_EQ(expected.state, failure.state) << failure.name << ": " << expected;
        const std::string first = expected.reported.empty() ? "" : expected.reported.front();
        EXPECT_EQ(first.substr(0, std::string(failure.first).size()), failure.first) << failure.name;
        EXPECT_EQ(actual, expected) << failure.name;
    }
    // The failing instructions themselves ran as machine code, not only the rest of each program.
    const JitCoverage coverage = compiler.coverage();
    for (asEBCInstr op : {asBC_DIVi, asBC_MODi, asBC_DIVi64, asBC_MODi64, asBC_DIVu, asBC_MODu64, asBC_DIVu64,
                          asBC_DIVf, asBC_MODf, asBC_DIVd, asBC_MODd})
        EXPECT_GT(coverage.native[op], 0u) << asBCInfo[op].name;
}

// The game's own run limit (a deadline read in the line callback) ends an endless loop and an endless chain of calls
// in compiled code as it ends them interpreted. How far each run got depends on the machine, so only the outcome is
// compared: every run is endless and ends only by the limit.
TEST(ExceptionMatrix, TheGamesRunLimitEndsEndlessCompiledCode)
{
    const char* const endless[] = {
        "int64 run() { int64 i = 0; while (true) { i++; if (i % 100000 == 0) log(1); } return i; }",
        "int step(int x) { return (x * 7 + 1) % 1000; }\n"
        "int64 run() { int r = 0; for (;;) { r = step(r); if (r == 1001) break; } return r; }",
    };
    asCJITCompiler compiler;
    for (const char* script : endless) {
        FailedRun runs[2];
        for (int compiled = 0; compiled < 2; ++compiled) {
            FailingEngine engine(compiled ? &compiler : nullptr);
            runs[compiled] = engine.run(script, 0, std::chrono::milliseconds(100));
        }
        for (const FailedRun& run : runs) {
            EXPECT_EQ(run.state, asEXECUTION_ABORTED) << script << run;
            EXPECT_EQ(run.stoppedBy, "it ran for more than 0.1 seconds") << script;
            EXPECT_TRUE(run.reported.empty()) << script << run;
        }
    }
    EXPECT_GT(compiler.coverage().native[asBC_SUSPEND], 0u) << "the loops' suspension checks ran as machine code";
}

} // namespace
