// Calls under the compiler of generated code: natives marked direct called by generated code itself, everything
// else left to the interpreter at the call, with the same results, traces and exceptions either way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/thread_data.h"
#include "jit/internal/asCJITCompiler.h"
#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "tests/jit/call_natives.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/program_generator.h"

using namespace AngelScript;

namespace {

// Runs small scripts twice, on an interpreting engine and on one with the compiler attached, and
// demands the same result, exception and native call trace from both. runWithNatives builds both
// engines and resets the shared native state before each run, and expectAlike compares what came
// back. The tests then read the compiler's coverage to prove which side executed the calls, since
// equal results alone would also come from a compiler that left everything to the interpreter. The
// fault counter tells whether a native called directly tried to raise. The last tests check the
// registration records that decide directness, and repeat the comparison on the session's own
// engines.
struct CallScript {
    const char* name;
    // The function is looked up by this declaration, return type included, so it has to match the
    // script text.
    const char* decl; // of the function to run
    // Borrowed, like the other two pointers: a generated program's string has to outlive the run
    // that uses it.
    const char* text;
};

// The traces are copied out here because both runs write to one native trace, which the second
// run's reset empties. After a failed build both traces stay empty and neither script has run.
struct CallRuns {
    ScriptRun interpreted;
    ScriptRun compiled;
    std::vector<int64_t> interpretedTrace;
    std::vector<int64_t> compiledTrace;
};

using Registration = void (*)(asIScriptEngine*);

// As runBoth, on engines with the call natives (and `extra`), each run starting from fresh native state.
CallRuns runWithNatives(asIJITCompiler* jit, const CallScript& script, Registration extra = nullptr)
{
    CallRuns runs;
    EngineUnderTest interpreter(nullptr);
    EngineUnderTest compiled(jit);
    // Registration precedes the build on both engines, because a script naming a native the engine
    // does not know would not compile. Both get the same set, so a script means the same on
    // either.
    for (EngineUnderTest* e : {&interpreter, &compiled}) {
        registerCallNatives(e->engine());
        if (extra)
            extra(e->engine());
    }
    // The second build is skipped when the first fails, so a broken script reports its errors
    // under interpreted. Nothing runs unless both builds succeed.
    if (!interpreter.build(script.text, runs.interpreted.buildErrors) ||
        !compiled.build(script.text, runs.compiled.buildErrors))
        return runs;
    // The natives keep their tally and trace outside the engines. Without a reset before each run,
    // the second would start from the first one's count and its trace would begin with the first
    // one's entries.
    resetCallNatives();
    runs.interpreted = interpreter.run(script.decl);
    // Has to be read before the next reset, which empties the trace.
    runs.interpretedTrace = callTrace();
    resetCallNatives();
    runs.compiled = compiled.run(script.decl);
    runs.compiledTrace = callTrace();
    return runs;
}

// Each calls only natives marked direct.
const CallScript directScripts[] = {
    {"integer arguments of every width", "int64 run()", R"(
int64 run() {
    int8 a = -5; uint8 b = 200; int16 c = -30000; uint16 d = 60000; int e = -2000000000; uint f = 4000000000;
    int64 g = -9000000000000; uint64 h = 0xF000000000000001; bool i = true;
    int64 r = mixInts(a, b, c, d, e, f, g, h, i);
    return r * 7 + mixInts(a + 1, b - 1, c - 1, d + 1, e - 1, f + 1, g * 2, h >> 1, !i);
})"},
    {"float arguments beyond the registers", "double run()", R"(
double run() {
    float a = 1.5f; double b = -2.25; float c = 3.0e-20f; double d = 1.0e200;
    return mixFloats(a, b, c, d, -a, -b, a * 2, b * 2, 9.5f) + twice(0.1) + halve(3.0f);
})"},
    {"seven integers and nine floats interleaved", "double run()", R"(
double run() {
    int k = 3;
    return sevenAndNine(k, 1.5f, 2.5, int64(k) << 40, -0.75f, k + 1, 1e300, 3.25f, -k, -1e-300, 7, 0.125f, 8,
                        6.5, 9.75f, k * 100);
})"},
    {"narrow and float results keep the value register's high half", "int64 run()", R"(
int64 run() {
    int64 r = 0;
    for (int i = -300; i < 300; i += 37) {
        r = r * 3 + narrow(i);
        if (isOdd(i)) r++;
        bool odd = isOdd(i + 1);
        if (odd) r += 5;
    }
    float h = halve(5.0f);
    if (h == 2.5f) r += 1000;
    return r;
})"},
    {"references in, out and both ways", "int64 run()", R"(
int64 run() {
    int x = 5;
    addTo(x, 7);
    int y = readRef(x);
    int z;
    writeOut(z, y);
    for (int i = 0; i < 10; i++) addTo(z, i);
    return x * 1000000 + y * 1000 + z;
})"},
    {"the stack is 16-aligned at every call", "int64 run()", R"(
int64 run() {
    int64 bad = stackMisalignment();
    bad += stackMisalignmentAfter7(1, 2, 3, 4, 5, 6, 7) * 10;
    bad += stackMisalignmentAfter8(1, 2, 3, 4, 5, 6, 7, 8) * 100;
    return bad;
})"},
    {"virtual, multiply-inherited and one-integer methods", "int64 run()", R"(
int64 run() {
    Shape@ s = square();
    Tally@ t = tally();
    int64 r = s.area(3);
    r += t.add(5);
    r += t.add(-2) * 10;
    r += t.scaled(4);
    r += t.plus(100);
    r += t.sumWith(1, 2, 3, 4, 5, 6);
    t.slot(3) = 17;
    t.slot(11) += 4;
    r += t.slot(3) * 1000;
    t.setCount(42);
    r += countOf(t) * 100000;
    Tally@ none = null;
    r += countOf(none);
    return r;
})"},
    {"a method of a null object raises", "int64 run()", R"(
int64 run() {
    Tally@ t = tally();
    int64 r = t.add(1);
    @t = null;
    return r + t.add(2);
})"},
};

// Calls the compiled code leaves to the interpreter: the call instruction exits, the code after it takes over again.
const CallScript vmCallScripts[] = {
    {"recursion", "int64 run()", R"(
int fib(int n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }
int64 run() { return fib(15); }
)"},
    {"interfaces", "int64 run()", R"(
interface Step { int apply(int); }
class AddOne : Step { int apply(int x) { return x + 1; } }
class Twice : Step { int apply(int x) { return x * 2; } }
int64 run() {
    Step@ a = AddOne();
    Step@ b = Twice();
    int v = 1;
    for (int i = 0; i < 5; i++) {
        v = a.apply(v);
        v = b.apply(v);
    }
    return v;
})"},
    {"funcdefs", "int64 run()", R"(
funcdef int Op(int);
int inc(int x) { return x + 1; }
int dbl(int x) { return x * 2; }
int64 run() {
    Op@ f = inc;
    int v = f(5);
    @f = dbl;
    return v + f(f(3));
})"},
    {"an unbound import raises", "int64 run()", R"(
import int missing(int) from "elsewhere";
int64 run() { int v = 3; return v + missing(v); }
)"},
    {"a native not marked direct raises", "int64 run()", R"(
int64 run() {
    int64 r = raiseIfNegative(5);
    r += raiseIfNegative(-1);
    return r;
})"},
};

// Uses EXPECT throughout, so one differing script does not stop the loop over the others.
void expectAlike(const CallRuns& runs, const char* name)
{
    // Two scripts that never ran have equal results and empty traces; without this check a script
    // that does not build would pass the comparisons below.
    EXPECT_TRUE(runs.interpreted.buildErrors.empty()) << name << ": " << runs.interpreted.buildErrors;
    EXPECT_EQ(runs.compiled, runs.interpreted) << name;
    EXPECT_EQ(runs.compiledTrace, runs.interpretedTrace) << name;
}

TEST(Calls, SetExceptionActsOnlyInTheInterpretersOwnCallOfANative)
{
    // Why natives that raise cannot be called by generated code: the same native, called by the interpreter and
    // then directly (from the line callback, as generated code would call it), raises only the first time.
    struct Outcome {
        // Means "callback not run yet". SetException answers zero or a negative error code, so 1
        // cannot be mistaken for one of its results.
        int directResult = 1;
    };
    // Static because the member functions of a local class cannot reach the automatic variables of
    // the function around it.
    static Outcome outcome;
    // A static outlives the test body, so a repeated run in the same process would otherwise keep
    // the earlier result and the callback would skip its attempt.
    outcome = Outcome();
    struct Raise {
        static int fromNative()
        {
            asGetActiveContext()->SetException("raised");
            return 0;
        }
        static void fromLineCallback(asIScriptContext* context, void*)
        {
            // The line callback can come several times in one execution; only the first answer is
            // kept.
            if (outcome.directResult == 1)
                outcome.directResult = context->SetException("raised");
        }
    };
    EngineUnderTest engine(nullptr);
    engine.engine()->RegisterGlobalFunction("int raise()", asFUNCTION(Raise::fromNative), asCALL_CDECL);
    std::string errors;
    ASSERT_TRUE(engine.build("int64 viaVm() { return raise(); }\nint64 quiet() { int a = 1; return a + 1; }",
                             errors))
        << errors;
    // The first half of the proof: here the interpreter itself makes the call, and the exception
    // ends the run.
    EXPECT_EQ(engine.run("int64 viaVm()").exception, "raised");

    // The second half needs a context of its own, because the callback must be set on it before
    // execution begins. quiet() calls no native, so no native call is in progress when the
    // callback tries to raise.
    asIScriptContext* context = engine.engine()->CreateContext();
    context->SetLineCallback(asFUNCTION(Raise::fromLineCallback), nullptr, asCALL_CDECL);
    context->Prepare(engine.engine()->GetModule("test")->GetFunctionByDecl("int64 quiet()"));
    EXPECT_EQ(context->Execute(), asEXECUTION_FINISHED);
    // A negative answer means the exception was refused, and the script finishing above shows that
    // nothing was raised.
    EXPECT_LT(outcome.directResult, 0);
    // quiet() sets a to 1 and returns a + 1, so 2 shows the refused exception left the run
    // undisturbed.
    EXPECT_EQ(context->GetReturnQWord(), 2u);
    context->Release();
}

TEST(Calls, NativesMarkedDirectRunAlikeAndNatively)
{
    // One compiler serves every script of the loop, so the coverage read at the end sums over all
    // of them.
    asCJITCompiler compiler(asCJITCompiler::OptCheckDirectCalls);
    // The counter is shared by all the tests of the process and another test raises it on purpose,
    // so only the difference from this starting value counts.
    const unsigned long faults = directNativeFaults();
    for (const CallScript& script : directScripts)
        expectAlike(runWithNatives(&compiler, script), script.name);
    EXPECT_EQ(directNativeFaults(), faults);
    const JitCoverage coverage = compiler.coverage();
    // Zero on the interpreter's side is the strict half of the check: a single native call left to
    // it in these scripts fails the test. The native minimums below keep that zero from being met
    // by scripts that make no calls.
    EXPECT_EQ(coverage.vm[asBC_CALLSYS], 0u);
    EXPECT_EQ(coverage.vm[asBC_Thiscall1], 0u);
    EXPECT_GT(coverage.native[asBC_CALLSYS], 20u);
    // slot and setCount, the one-integer methods, are what brings this instruction into the
    // scripts.
    EXPECT_GT(coverage.native[asBC_Thiscall1], 0u);
}

TEST(Calls, TheStackIsAlignedAtEachDirectCall)
{
    asCJITCompiler compiler;
    // Index 5 is the alignment script, so the position in the array matters. Under the System V
    // convention six integers travel in registers: seven arguments put one eight-byte slot on the
    // stack and eight put two, which covers an odd and an even number of slots.
    const CallRuns runs = runWithNatives(&compiler, directScripts[5]);
    EXPECT_EQ(runs.compiled.state, asEXECUTION_FINISHED);
    // The script weights its three probes by 1, 10 and 100, so a failing value points to the call:
    // 8 from the second probe alone would return 80. The expected zero is checked directly,
    // without comparing against the interpreter.
    EXPECT_EQ(runs.compiled.returned, 0u);
}

TEST(Calls, ScriptCallsAndOtherNativesLeaveToTheInterpreter)
{
    asCJITCompiler compiler;
    // Recursion, for one, returns fib(15) = 610, and the interface loop takes v through 4, 10, 22,
    // 46 and 94, so a value lost when control passes between compiled code and interpreter changes
    // the result.
    for (const CallScript& script : vmCallScripts)
        expectAlike(runWithNatives(&compiler, script), script.name);
    const JitCoverage coverage = compiler.coverage();
    // Each script brings in its own kind of call: script function, interface method, funcdef
    // handle, import and unmarked native. The native count of CALLSYS can be zero only while no
    // script here calls a native marked direct.
    for (asEBCInstr op : {asBC_CALL, asBC_CALLINTF, asBC_CallPtr, asBC_CALLBND, asBC_RET, asBC_CALLSYS}) {
        EXPECT_GT(coverage.vm[op], 0u) << asBCInfo[op].name;
        EXPECT_EQ(coverage.native[op], 0u) << asBCInfo[op].name;
    }
}

TEST(Calls, ANativeWronglyMarkedDirectIsReportedWhenItRaises)
{
    // The interpreter raises; the compiled code's direct call loses the exception, which the checking mode counts.
    asCJITCompiler compiler(asCJITCompiler::OptCheckDirectCalls);
    const unsigned long faults = directNativeFaults();
    // The extra registration adds the wrongly marked native to both engines. expectAlike is not
    // used, because here the two runs have to differ.
    const CallRuns runs = runWithNatives(
        &compiler, {"wrongly direct", "int64 run()", "int64 run() { return raiseMarkedDirect(); }"},
        registerWronglyDirectNative);
    EXPECT_EQ(runs.interpreted.exception, "Raised where nobody hears it");
    EXPECT_EQ(runs.compiled.state, asEXECUTION_FINISHED);
    // The script calls the native once, so exactly one fault is added.
    EXPECT_EQ(directNativeFaults(), faults + 1);
}

// Seeded random programs whose expressions call natives of every convention: what each native received, in order,
// and the results alike, with no marked native raising.
TEST(Calls, RandomProgramsCallingNativesRunAlike)
{
    asCJITCompiler compiler(asCJITCompiler::OptCheckDirectCalls);
    const unsigned long faults = directNativeFaults();
    int built = 0;
    // Fixed seeds make each run of the test produce the same programs, and a failure prints both
    // the seed and the program text.
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        SeededChoices choices(seed);
        const std::string program = generateCallProgram(choices);
        const CallRuns runs = runWithNatives(&compiler, {"generated", "int64 run()", program.c_str()});
        // The generator may produce a program the script compiler rejects; such a seed is skipped,
        // and the count below limits how often that may happen.
        if (!runs.interpreted.buildErrors.empty())
            continue;
        ++built;
        // ASSERT, unlike in the hand-written scripts, stops at the first differing seed, so one
        // defect does not print a long list of programs.
        ASSERT_EQ(runs.compiled, runs.interpreted) << "seed " << seed << ":\n" << program;
        ASSERT_EQ(runs.compiledTrace, runs.interpretedTrace) << "seed " << seed << ":\n" << program;
    }
    // At least 101 of the 120 programs have to build, so no more than 19 can be skipped.
    EXPECT_GT(built, 100);
    EXPECT_EQ(directNativeFaults(), faults);
    EXPECT_GT(compiler.coverage().native[asBC_CALLSYS], 200u) << "the programs called few natives directly";
}

// The registration keeps each native's pointer and convention; only a marked row without auto handles or
// variable types is direct.
TEST(Calls, RegistrationRecordsEachNativeAndItsMark)
{
    // marked is what the registration is told, direct is what the record should say afterwards.
    struct Row {
        const char* decl;
        bool marked;
        bool direct;
    };
    // The last two rows are marked and still expected not to be direct: one returns an auto handle
    // (@+), the other takes a variable type (?).
    const Row rows[] = {
        {"int markedRow(int)", true, true},
        {"int unmarkedRow(int)", false, false},
        {"Counted@+ autoHandleRow(int)", true, false},
        {"void variableRow(?&in)", true, false},
    };
    EngineUnderTest engine(nullptr);
    registerCallNatives(engine.engine());
    // Auto handles need a counted type.
    void (*const uncounted)(void*) = [](void*) {};
    // The type and its two counting behaviours come before the loop, because the auto handle row
    // names Counted in its declaration.
    engine.engine()->RegisterObjectType("Counted", 0, asOBJ_REF);
    engine.engine()->RegisterObjectBehaviour("Counted", asBEHAVE_ADDREF, "void f()", asFUNCTION(uncounted),
                                             asCALL_CDECL_OBJLAST);
    engine.engine()->RegisterObjectBehaviour("Counted", asBEHAVE_RELEASE, "void f()", asFUNCTION(uncounted),
                                             asCALL_CDECL_OBJLAST);
    for (const Row& row : rows) {
        // resetCallNatives only lends its address here. No row is ever called, so its signature
        // need not match the declarations.
        registerScriptFunctions(engine.engine(), {{row.decl, asFUNCTION(resetCallNatives), row.marked}});
        asIScriptFunction* function = engine.engine()->GetGlobalFunctionByDecl(row.decl);
        ASSERT_NE(function, nullptr) << row.decl;
        const NativeCallRecord* record = findNativeCallRecord(function);
        ASSERT_NE(record, nullptr) << row.decl;
        EXPECT_EQ(record->direct, row.direct) << row.decl;
        EXPECT_EQ(record->callConv, asDWORD(asCALL_CDECL)) << row.decl;
        // Compares the raw function pointer inside the library's pointer union, showing that the
        // record keeps the address as registered.
        EXPECT_EQ(record->func.ptr.f.func, asFUNCTION(resetCallNatives).ptr.f.func) << row.decl;
    }
    // A method's row and a behaviour's row land on their own functions.
    asITypeInfo* tally = engine.engine()->GetTypeInfoByName("Tally");
    const NativeCallRecord* method = findNativeCallRecord(tally->GetMethodByDecl("int64 add(int64)"));
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->callConv, asDWORD(asCALL_THISCALL));
    EXPECT_TRUE(method->direct);
    registerScriptBehaviours(engine.engine(), "Tally",
                             {{asBEHAVE_FACTORY, "Tally@ f()", asFUNCTION(resetCallNatives), asCALL_CDECL, true}});
    const NativeCallRecord* factory = findNativeCallRecord(tally->GetFactoryByIndex(0));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->callConv, asDWORD(asCALL_CDECL));
    // A plain-data value type may be registered without constructor or destructor, so the
    // constructor row below can be added by itself.
    engine.engine()->RegisterObjectType("Pair", 8, asOBJ_VALUE | asOBJ_POD | asOBJ_APP_PRIMITIVE);
    registerScriptBehaviours(engine.engine(), "Pair",
                             {{asBEHAVE_CONSTRUCT, "void f(int)", asFUNCTION(resetCallNatives),
                               asCALL_CDECL_OBJLAST, true}});
    asITypeInfo* pair = engine.engine()->GetTypeInfoByName("Pair");
    int constructors = 0;
    for (asUINT i = 0; i < pair->GetBehaviourCount(); ++i) {
        asEBehaviours behaviour{};
        asIScriptFunction* function = pair->GetBehaviourByIndex(i, &behaviour);
        // Looked up for every behaviour but checked for null only after the filter, since the
        // other behaviours are not what this part tests.
        const NativeCallRecord* record = findNativeCallRecord(function);
        if (behaviour != asBEHAVE_CONSTRUCT || function->GetParamCount() != 1)
            continue;
        ++constructors;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->callConv, asDWORD(asCALL_CDECL_OBJLAST));
        EXPECT_TRUE(record->direct);
    }
    // Without this count the loop would pass even if it never met the constructor.
    EXPECT_EQ(constructors, 1);
}

// The session's own engines, with the natives every library registers, run a script once interpreted and once under
// a compiler the test owns; the value-type maths and the utility functions are marked direct.
class OwnedCompilerLink : public ScriptJitLink {
public:
    asIJITCompiler* createCompiler() override { return &compiler; }
    // Empty because the compiler is a member of the link: the session must not delete it, and the
    // test reads its coverage after the engines are gone.
    void destroyCompiler(asIJITCompiler*) override {}
    asCJITCompiler compiler{asCJITCompiler::OptCheckDirectCalls};
};

// Builds and runs one script on a freshly set up server engine and tears the engines down again,
// so the two calls share no engine. The context is released before the engines, and a failed build
// takes the same way out.
ScriptRun runOnSessionEngines(bool withJit, const char* script)
{
    setUpScriptEngines(withJit);
    initThreadData();
    ScriptRun run;
    asIScriptModule* module = scriptState.serverEngine->GetModule("calls", asGM_ALWAYS_CREATE);
    module->AddScriptSection("calls", script, std::strlen(script));
    if (module->Build() >= 0) {
        asIScriptContext* context = scriptState.serverEngine->CreateContext();
        context->Prepare(module->GetFunctionByDecl("double run()"));
        run.state = context->Execute();
        // The raw bits of the double, so the later comparison is exact: 1.0 would read
        // 0x3FF0000000000000, and a difference in the last bit shows.
        run.returned = context->GetReturnQWord();
        context->Release();
    } else {
        run.buildErrors = "the script did not build";
    }
    releaseScriptEngines();
    initThreadData();
    return run;
}

TEST(Calls, TheLibrariesDirectNativesRunAlike)
{
    // x runs from -7.4 to 7.03, so both signs reach the functions. abs keeps sqrt away from
    // negative input, whose NaN would spread through total and hide every later difference.
    const char* const script = R"(
double run() {
    double total = 0;
    for (int i = -20; i < 20; i++) {
        float x = float(i) * 0.37f;
        total += sqrt(abs(x)) + sin(x) * cos(x) + atan2(x, 1.5f) + pow(1.1f, x) + floor(x) + ceil(x);
        total += fraction(x) + round(x) + sqr(x) + min(x, 1.0f) + max(x, -1.0f) + clamp(x, -2.0f, 2.0f);
        total += min(i, 3) * max(i, -3) + clamp(i, -5, 5);
    }
    return total;
})";
    OwnedCompilerLink link;
    // The link lives on this stack frame, so the previous one is put back before the test ends;
    // otherwise the session would keep a dangling pointer.
    ScriptJitLink* const previous = scriptJitLink.get();
    scriptJitLink.install(&link);
    const unsigned long faults = directNativeFaults();
    const ScriptRun interpreted = runOnSessionEngines(false, script);
    const ScriptRun compiled = runOnSessionEngines(true, script);
    scriptJitLink.install(previous);
    // Two failed builds would carry the same error text and compare equal, so the interpreted run
    // has to be seen finishing first.
    EXPECT_EQ(interpreted.state, asEXECUTION_FINISHED) << interpreted;
    EXPECT_EQ(compiled, interpreted);
    EXPECT_EQ(directNativeFaults(), faults);
    const JitCoverage coverage = link.compiler.coverage();
    EXPECT_GT(coverage.native[asBC_CALLSYS], 5u); // more once float arithmetic stays native too
    // Holds only while each native the script calls is marked direct; adding an unmarked one to
    // the script breaks it.
    EXPECT_EQ(coverage.vm[asBC_CALLSYS], 0u);
}

} // namespace
