// Handles, script objects and strings run interpreted and under the compiler: the same results, the same exceptions
// (their text, function and line, also those a destructor raises inside a release), and reference counts that
// balance: nothing leaked, nothing released twice.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "jit/internal/asCJITCompiler.h"
#include "jit/internal/bytecode_walk.h"
#include "jit/internal/code_page.h"
#include "script/script_string.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/native_rows.h"
#include "tests/jit/program_generator.h"

using namespace AngelScript;

namespace {

class CountedPool;

// A counted script type whose objects stay in their pool after their last release, so that a release or an addref
// too many is counted as a fault instead of touching freed memory.
struct Counted {
    CountedPool* pool;
    int refs;
    int value;
    void addRef();
    void release();
    int refCount() const { return refs; }
};

class CountedPool {
public:
    Counted* make(int value)
    {
        objects.push_back(Counted{this, 1, value});
        ++live;
        return &objects.back();
    }
    int live = 0;
    int faults = 0;

private:
    std::deque<Counted> objects; // addresses stay put as it grows
};

void Counted::addRef()
{
    if (refs <= 0)
        ++pool->faults;
    else
        ++refs;
}

void Counted::release()
{
    if (refs <= 0)
        ++pool->faults;
    else if (--refs == 0)
        --pool->live;
}

// A plain value type: scripts keep it inside their stack frame.
struct Pair {
    int first;
    int second;
};

Pair addPairs(const Pair& a, const Pair& b) { return Pair{a.first + b.first, a.second + b.second}; }

// A value type holding value types, whose members scripts pass on by reference.
struct Span {
    Pair from;
    Pair to;
};

struct ObjectRun {
    std::string buildErrors;
    int state = -1;
    uint64_t returned = 0;
    std::vector<std::string> log;
    std::string exception;
    std::string exceptionFunction;
    int line = 0;
    // Every exception the context reported, those a destructor raised inside a release included (the engine
    // ignores them after the report).
    std::vector<std::string> reported;
    int liveAfterRun = 0;     // counted objects alive when the run ended (the module's globals may hold some)
    int liveAfterDiscard = 0; // alive once the module is gone and the garbage collected
    int countFaults = 0;      // releases and addrefs of an object already at zero
    bool operator==(const ObjectRun&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ObjectRun& run)
{
    out << "{state " << run.state << ", returned " << int64_t(run.returned) << ", log [";
    for (const std::string& line : run.log)
        out << line << "; ";
    out << "], exception \"" << run.exception << "\" in " << run.exceptionFunction << " line " << run.line
        << ", reported [";
    for (const std::string& line : run.reported)
        out << line << "; ";
    out << "], live " << run.liveAfterRun << "/" << run.liveAfterDiscard << ", faults " << run.countFaults;
    if (!run.buildErrors.empty())
        out << ", build errors " << run.buildErrors;
    return out << "}";
}

// One engine (interpreting, or compiling with `jit`) with the game's string, the counted type, the value type and
// `log` natives.
class ObjectEngine {
public:
    explicit ObjectEngine(asIJITCompiler* jit) : engine(jit) { registerTypes(engine.engine()); }

    ObjectRun run(const std::string& script)
    {
        ObjectRun result;
        if (!engine.build(script, result.buildErrors))
            return result;
        asIScriptEngine* const scriptEngine = engine.engine();
        asIScriptModule* const module = scriptEngine->GetModule("test", asGM_ONLY_IF_EXISTS);
        asIScriptContext* const context = scriptEngine->CreateContext();
        context->SetExceptionCallback(asMETHOD(ObjectEngine, onException), this, asCALL_THISCALL);
        context->Prepare(module->GetFunctionByDecl("int64 run()"));
        current = &result;
        result.state = context->Execute();
        if (result.state == asEXECUTION_FINISHED)
            result.returned = context->GetReturnQWord();
        if (result.state == asEXECUTION_EXCEPTION) {
            result.exception = context->GetExceptionString();
            result.exceptionFunction = context->GetExceptionFunction()->GetDeclaration();
            result.line = context->GetExceptionLineNumber();
        }
        context->Release();
        current = nullptr;
        result.liveAfterRun = pool.live;
        module->Discard();
        scriptEngine->GarbageCollect(asGC_FULL_CYCLE);
        result.liveAfterDiscard = pool.live;
        result.countFaults = pool.faults;
        return result;
    }

private:
    void registerTypes(asIScriptEngine* scriptEngine)
    {
        registerScriptString(scriptEngine);
        scriptEngine->RegisterObjectType("Counted", 0, asOBJ_REF);
        scriptEngine->RegisterObjectBehaviour("Counted", asBEHAVE_FACTORY, "Counted@ f(int)",
                                              asMETHOD(CountedPool, make), asCALL_THISCALL_ASGLOBAL, &pool);
        scriptEngine->RegisterObjectBehaviour("Counted", asBEHAVE_ADDREF, "void f()", asMETHOD(Counted, addRef),
                                              asCALL_THISCALL);
        scriptEngine->RegisterObjectBehaviour("Counted", asBEHAVE_RELEASE, "void f()", asMETHOD(Counted, release),
                                              asCALL_THISCALL);
        scriptEngine->RegisterObjectProperty("Counted", "int value", offsetof(Counted, value));
        scriptEngine->RegisterObjectMethod("Counted", "int refs() const", asMETHOD(Counted, refCount),
                                           asCALL_THISCALL);
        scriptEngine->RegisterObjectType("Pair", sizeof(Pair),
                                         asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<Pair>());
        scriptEngine->RegisterObjectProperty("Pair", "int first", offsetof(Pair, first));
        scriptEngine->RegisterObjectProperty("Pair", "int second", offsetof(Pair, second));
        scriptEngine->RegisterObjectMethod("Pair", "Pair opAdd(const Pair &in) const", asFUNCTION(addPairs),
                                           asCALL_CDECL_OBJFIRST);
        scriptEngine->RegisterObjectType("Span", sizeof(Span), asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<Span>());
        scriptEngine->RegisterObjectProperty("Span", "Pair from", offsetof(Span, from));
        scriptEngine->RegisterObjectProperty("Span", "Pair to", offsetof(Span, to));
        scriptEngine->RegisterGlobalFunction("void log(int64)", asMETHOD(ObjectEngine, logNumber),
                                             asCALL_THISCALL_ASGLOBAL, this);
        scriptEngine->RegisterGlobalFunction("void log(const string &in)", asMETHOD(ObjectEngine, logText),
                                             asCALL_THISCALL_ASGLOBAL, this);
    }

    void logNumber(asINT64 value) { current->log.push_back(std::to_string(value)); }
    void logText(const ScriptString& text) { current->log.push_back('"' + text.narrow() + '"'); }

    // With the call stack under it: a destructor's run nests on the stack and the instruction that the run it
    // interrupts stored, so a stale stored instruction shows as a wrong line below.
    void onException(asIScriptContext* context)
    {
        const asIScriptFunction* function = context->GetExceptionFunction();
        std::string text = std::string(context->GetExceptionString()) + " in " +
                           (function ? function->GetDeclaration() : "?") + " line " +
                           std::to_string(context->GetExceptionLineNumber()) + ", called from";
        for (asUINT level = 1; level < context->GetCallstackSize(); ++level) {
            // The level where a nested run starts has no function, and 2.35 cannot give its line.
            const asIScriptFunction* caller = context->GetFunction(level);
            text += caller ? std::string(" ") + caller->GetDeclaration() + ":" +
                                 std::to_string(context->GetLineNumber(level))
                           : std::string(" (nested)");
        }
        current->reported.push_back(text);
    }

    CountedPool pool; // outlives the engine, which releases what its modules still hold
    EngineUnderTest engine;
    ObjectRun* current = nullptr;
};

struct ObjectRuns {
    ObjectRun interpreted;
    ObjectRun compiled;
};

ObjectRuns runBothWays(asIJITCompiler* jit, const std::string& script)
{
    ObjectRuns runs;
    ObjectEngine interpreter(nullptr);
    ObjectEngine compiled(jit);
    runs.interpreted = interpreter.run(script);
    runs.compiled = compiled.run(script);
    return runs;
}

struct Script {
    const char* name;
    const char* text;
};

// Each defines `int64 run()`.
const Script handleScripts[] = {
    {"handles copied, swapped and cleared", R"(
int64 run() {
    Counted@ a = Counted(1);
    Counted@ b = a;
    log(a.refs());
    Counted@ c = Counted(2);
    @b = c; log(a.refs()); log(c.refs());
    Counted@ t = a; @a = b; @b = t; log(a.value * 10 + b.value);
    @c = null; @t = null; log(a.refs()); log(b.refs());
    return a.value + b.value;
})"},
    {"handles through parameters, returns and out references", R"(
Counted@ pick(Counted@ x, Counted@ y, bool first) { return first ? x : y; }
void fill(Counted@ &out c, int v) { @c = Counted(v); }
void bump(Counted@ &inout c) { c.value += 100; @c = Counted(c.value + 1); }
int64 run() {
    Counted@ a = Counted(3), b = Counted(4);
    int64 sum = 0;
    for (int i = 0; i < 6; i++) {
        Counted@ p = pick(a, b, i % 2 == 0);
        sum = sum * 10 + p.value;
    }
    Counted@ f; fill(f, 8); log(f.value); log(f.refs());
    bump(f); log(f.value);
    return sum;
})"},
    {"references to variables behind other arguments", R"(
void store(int b, int &out a) { a = b; }
void make(int b, Counted@ &out c) { @c = Counted(b); }
void show(int b, Counted &inout c) { c.value += b; log(c.value); }
int g() { return 4; }
int64 run() {
    int x = 2;
    store(g(), x);
    Counted@ h;
    make(g() + x, h);
    show(g(), h);
    return x * 100 + h.value;
})"},
    {"a script class with handle members and a global handle", R"(
class Box {
    Counted@ item;
    int extra = 3;
    Box(Counted@ c) { @item = c; }
    int total() const { return item.value + extra; }
    void swap(Box@ other) { Counted@ t = item; @item = other.item; @other.item = t; }
}
Counted@ kept;
int64 run() {
    Box b(Counted(5));
    Box@ h = Box(Counted(7));
    b.swap(h);
    log(b.total()); log(h.total()); log(b.item.refs());
    @kept = h.item;
    b.extra += h.extra; log(b.extra);
    return b.total() * 100 + h.total();
})"},
    {"value objects in the frame and a funcdef handle", R"(
funcdef int Op(int);
int twice(int x) { return 2 * x; }
int64 run() {
    Pair p; p.first = 6; p.second = -2;
    Pair q = p; q.second += 10;
    Op@ f = twice; Op@ g = f; @f = null;
    return g(p.first) * 1000 + q.second * 10 + p.second;
})"},
    {"value objects' members passed on by reference (the compiler copies their addresses like handles)", R"(
void show(const Pair &in a, const Pair &in b, int c) { log(a.first + b.first + c); log(a.second - b.second); }
int64 run() {
    Span s; s.from.first = 2; s.from.second = 5; s.to.first = -7; s.to.second = 9; // plain values start unset
    Pair h; h.first = 3; h.second = -1;
    Pair r = s.from + h + h;
    show(s.from + h, s.to + h, 4);
    return r.first * 100 + r.second;
})"},
    {"objects made and freed in a loop, some by a destructor", R"(
class Holder {
    Counted@ c;
    Holder(int v) { @c = Counted(v); }
    ~Holder() { Counted@ extra = Counted(c.value + 1); log(extra.value); }
}
int64 run() {
    int64 sum = 0;
    for (int i = 0; i < 20; i++) {
        Holder h(i);
        Holder@ other = Holder(i * 2);
        sum += h.c.value + other.c.value;
        if (i % 3 == 0) @other = null;
    }
    return sum;
})"},
    {"strings: concatenation, comparison, length and substrings", R"(
int64 run() {
    string a = "alpha";
    string b = a + "-" + "beta";
    log(b); log(b.length());
    string c = b.substr(2, 4); log(c);
    log(a < b ? 1 : 0); log(a == "alpha" ? 1 : 0); log(c != "pha-" ? 1 : 0);
    string acc;
    for (int i = 0; i < 5; i++) acc += c + ".";
    log(acc);
    log(b.find("beta"));
    string@ h = b; h += "!"; log(b);
    const string k = "literal"; log(k + k);
    return acc.length() * 100 + b.length();
})"},
};

// Each raises; the interpreter's text, function and line must come out.
const Script exceptionScripts[] = {
    {"a member of a null handle", R"(
int64 run() {
    Counted@ c = Counted(1);
    log(c.value);
    @c = null;
    return c.value;
})"},
    {"a method of a null handle", R"(
int64 run() {
    Counted@ c;
    log(1);
    return c.refs();
})"},
    {"a null handle member read inside a method", R"(
class Box {
    Counted@ item;
    int read() { return item.value; }
}
int64 run() {
    Box b;
    log(2);
    return b.read();
})"},
    {"a method called through a null script handle", R"(
class Box { int n = 1; int read() { return n; } }
int64 run() {
    Box@ b;
    return b.read();
})"},
    {"a member of a null script handle", R"(
class Box { int n = 1; }
int64 run() {
    Box@ b = Box();
    log(b.n);
    @b = null;
    b.n = 4;
    return 0;
})"},
    {"a null string handle", R"(
int64 run() {
    string@ s;
    log(3);
    return s.length();
})"},
    {"a null handle passed on by reference", R"(
void grow(Counted@ &inout c) { c.value++; }
int64 run() {
    Counted@ c;
    grow(c);
    return 0;
})"},
    {"a null handle passed as an object reference", R"(
void show(int b, Counted &inout c) { log(c.value); }
int g() { return 4; }
int64 run() {
    Counted@ h;
    log(g());
    show(g(), h);
    return 0;
})"},
    {"a destructor run by a free raises, the run goes on", R"(
class Loud {
    int id;
    Loud(int i) { id = i; }
    ~Loud() {
        log(id);
        Counted@ none;
        log(none.value);
    }
}
int64 run() {
    for (int i = 0; i < 3; i++) { Loud l(i); log(i + 100); }
    Loud@ h = Loud(7);
    int x = 3;
    x *= 5;
    @h = null;
    Loud@ k = Loud(8);
    x += 2;
    @k = Loud(9);
    log(x);
    return 5;
})"},
};

void expectSameRunsAndBalancedCounts(const Script& script, asCJITCompiler& compiler)
{
    const ObjectRuns runs = runBothWays(&compiler, script.text);
    ASSERT_EQ(runs.interpreted.buildErrors, "") << script.name;
    EXPECT_EQ(runs.compiled, runs.interpreted) << script.name;
    for (const ObjectRun* run : {&runs.interpreted, &runs.compiled}) {
        EXPECT_EQ(run->liveAfterDiscard, 0) << script.name << ": leaked";
        EXPECT_EQ(run->countFaults, 0) << script.name << ": released too often";
    }
}

TEST(Objects, HandleScriptsRunAlikeAndBalanceTheirCounts)
{
    asCJITCompiler compiler;
    for (const Script& script : handleScripts)
        expectSameRunsAndBalancedCounts(script, compiler);
    const JitCoverage coverage = compiler.coverage();
    expectNativeRowsStayedNative(coverage);
    EXPECT_GT(coverage.native[asBC_PGA], 0u) << "string literals come from a native push";
}

TEST(Objects, ExceptionsComeWithTheInterpretersTextFunctionAndLine)
{
    asCJITCompiler compiler;
    for (const Script& script : exceptionScripts)
        expectSameRunsAndBalancedCounts(script, compiler);
    expectNativeRowsStayedNative(compiler.coverage());
}

// Seeded random programs with handles of a script class: copies, frees, links (cycles for the collector), null
// member accesses, identity tests and handles passed to a function.
TEST(Objects, RandomHandleProgramsRunAlike)
{
    asCJITCompiler compiler;
    int built = 0;
    const uint32_t programs = 200;
    for (uint32_t seed = 1; seed <= programs; ++seed) {
        SeededChoices choices(seed);
        const std::string program = generateHandleProgram(choices);
        const BothRuns runs = runBoth(&compiler, program, "int64 run()");
        if (!runs.interpreted.buildErrors.empty())
            continue;
        ++built;
        ASSERT_EQ(runs.compiled, runs.interpreted) << "seed " << seed << ":\n" << program;
    }
    EXPECT_GT(built, int(programs) * 9 / 10);
    expectNativeRowsStayedNative(compiler.coverage());
    const JitCoverage coverage = compiler.coverage();
    for (asEBCInstr op : {asBC_REFCPY, asBC_FREE, asBC_LoadRObjR})
        EXPECT_GT(coverage.native[op], 0u) << asBCInfo[op].name;
}

// Copying a handle onto itself where it holds the only reference: the compiler takes the new reference before it
// lets the old one go, so the object lives on. (The interpreter releases first and ends the object it then adds a
// reference to, so this one is not compared with it.)
TEST(Objects, AHandleCopiedOntoItselfKeepsItsObject)
{
    asCJITCompiler compiler;
    ObjectEngine engine(&compiler);
    const ObjectRun run = engine.run(R"(
class Box { Counted@ c; }
Counted@ g;
int64 run() {
    Counted@ a = Counted(4);
    @a = a;
    log(a.refs());
    @g = Counted(5);
    @g = g;
    log(g.refs());
    Box b;
    @b.c = Counted(6);
    @b.c = b.c;
    log(b.c.refs());
    return a.value + g.value + b.c.value;
})");
    ASSERT_EQ(run.buildErrors, "");
    EXPECT_EQ(run.returned, 15u);
    EXPECT_EQ(run.log, (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(run.countFaults, 0);
    EXPECT_EQ(run.liveAfterDiscard, 0);
    const JitCoverage coverage = compiler.coverage();
    EXPECT_GT(coverage.native[asBC_REFCPY] + coverage.native[asBC_RefCpyV], 0u);
}

// Each null-check row run on its own over a hand-made frame and stack, ChkRefS among them (no script of these makes
// it): a set pointer runs on to the return, which leaves for the interpreter; a null leaves at the check itself.
TEST(Objects, NullChecksLeaveAtTheCheckOnlyOnANull)
{
    struct Case {
        asEBCInstr check;
        void* (*place)(asDWORD* frame, asDWORD* stack, void** handle); // where the checked pointer goes
    };
    // Variable 2 is 8 bytes below the frame pointer; stack slot 2 is 8 bytes above the stack pointer.
    const Case cases[] = {
        {asBC_CHKREF, [](asDWORD*, asDWORD* stack, void**) -> void* { return stack; }},
        {asBC_ChkRefS, [](asDWORD*, asDWORD* stack, void** handle) -> void* {
             *reinterpret_cast<void***>(stack) = handle;
             return handle;
         }},
        {asBC_ChkNullV, [](asDWORD* frame, asDWORD*, void**) -> void* { return frame - 2; }},
        {asBC_ChkNullS, [](asDWORD*, asDWORD* stack, void**) -> void* { return stack + 2; }},
    };
    for (const Case& c : cases) {
        std::vector<asDWORD> bytecode = {asDWORD(asBC_JitEntry), 0, 0, asDWORD(c.check) | 2u << 16, asBC_RET};
        std::vector<uintptr_t> table(bytecode.size(), 0);
        JitCoverage coverage;
        BytecodeWalk walk(bytecode.data(), bytecode.size(), table.data(), false, coverage);
        std::vector<uint8_t> code;
        walk.run(code);
        const std::unique_ptr<CodePage> page(CodePage::create(code));
        ASSERT_TRUE(page);
        using Entry = void (*)(asSVMRegisters*, asPWORD);
        const auto entry = reinterpret_cast<Entry>(page->base());
        const asPWORD start = asPWORD(page->base() + walk.nativeOffsets()[0]);
        for (const bool isNull : {false, true}) {
            alignas(8) asDWORD frame[16] = {};
            alignas(8) asDWORD stack[16] = {};
            void* handle = nullptr;
            int object = 0;
            void* const checked = c.place(frame + 8, stack + 4, &handle);
            *static_cast<void**>(checked) = isNull ? nullptr : &object;
            asSVMRegisters registers{};
            registers.stackFramePointer = frame + 8;
            registers.stackPointer = stack + 4;
            entry(&registers, start);
            EXPECT_EQ(registers.programPointer, &bytecode[isNull ? 3 : 4])
                << asBCInfo[c.check].name << (isNull ? " on a null" : " on an object");
            EXPECT_EQ(registers.stackPointer, stack + 4);
        }
        EXPECT_EQ(coverage.native[c.check], 1u);
    }
}

// Each handle row is met by the scripts above, so each row's code has run against the interpreter. ChkRefS is left
// out: this engine version's compiler makes it for none of them (the null-check test above runs its row).
TEST(Objects, TheScriptsUseEveryHandleRow)
{
    asCJITCompiler compiler;
    for (const Script& script : handleScripts)
        runBothWays(&compiler, script.text);
    for (const Script& script : exceptionScripts)
        runBothWays(&compiler, script.text);
    const JitCoverage coverage = compiler.coverage();
    for (asEBCInstr op : {asBC_CHKREF, asBC_ChkNullV, asBC_ChkNullS, asBC_LOADOBJ, asBC_STOREOBJ, asBC_GETOBJ,
                          asBC_GETOBJREF, asBC_GETREF, asBC_LoadThisR, asBC_LoadRObjR, asBC_LoadVObjR, asBC_REFCPY,
                          asBC_RefCpyV, asBC_FREE})
        EXPECT_GT(coverage.native[op], 0u) << asBCInfo[op].name;
}

} // namespace

