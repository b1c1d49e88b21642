// Allocation, value copies, casts, initialisation lists and powers, run interpreted and under the compiler: the
// same results, traces and exceptions. Then the coverage table: every opcode the library knows either ran as
// generated code in some program here, or is one of the few left to the interpreter by design.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "jit/internal/asCJITCompiler.h"
#include "jit/internal/bytecode_walk.h"
#include "jit/internal/code_page.h"
#include "script/registration.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/native_rows.h"
#include "tests/jit/program_generator.h"

using namespace AngelScript;

namespace {

// A value type whose constructors are marked direct: ALLOC of one runs as generated code. Its default constructor
// leaves a mark, so a skipped construction shows.
struct Vec {
    int x;
    int y;
};

// Constructions of either Vec constructor in the current run: an ALLOC whose call went missing or ran twice shows.
int vecConstructions = 0;
void makeVec(Vec* at)
{
    ++vecConstructions;
    *at = Vec{-1, -2};
}
void makeVecFrom(int x, int y, Vec* at)
{
    ++vecConstructions;
    *at = Vec{x, y};
}
int vecSum(const Vec& v) { return v.x * 1000 + v.y; }

// The same shape with an unmarked constructor: its ALLOC is left to the interpreter.
void makeSlowVec(Vec* at) { *at = Vec{7, 8}; }

// Built from `{a, b, c}` and `{{a, b}, {c, d}}`: the list buffer's count and elements as the engine lays them out
// (a native that misreads them reads past the buffer, which memcheck reports).
struct ListSum {
    int count;
    int total;
};

void makeListSum(const void* buffer, ListSum* at)
{
    const auto* words = static_cast<const asUINT*>(buffer);
    *at = ListSum{int(words[0]), 0};
    for (asUINT i = 0; i < words[0]; ++i)
        at->total += int(words[1 + i]);
}

void makePairSum(const void* buffer, ListSum* at)
{
    const auto* words = static_cast<const asUINT*>(buffer);
    *at = ListSum{int(words[0]), 0};
    const asUINT* pair = words + 1; // a fixed-size inner list has no count of its own
    for (asUINT i = 0; i < words[0]; ++i, pair += 2)
        at->total += int(pair[0]) * 10 + int(pair[1]);
}

// `{repeat ?}`: each element is its type id and then the value (an int here, or a handle/reference's pointer).
void makeAnySum(const void* buffer, ListSum* at)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    asUINT count = 0;
    std::memcpy(&count, bytes, 4);
    *at = ListSum{int(count), 0};
    size_t offset = 4;
    for (asUINT i = 0; i < count; ++i) {
        int typeId = 0;
        std::memcpy(&typeId, bytes + offset, 4);
        offset += 4;
        int value = 0;
        if (typeId == asTYPEID_INT32) {
            std::memcpy(&value, bytes + offset, 4);
            offset += 4;
        } else {
            offset += 8; // a double or an int64
        }
        at->total += typeId * 7 + value;
    }
}

int listCount(const ListSum& list) { return list.count; }
int listTotal(const ListSum& list) { return list.total; }

void typedArgument(void*, int typeId) { (void)typeId; }
// What refOf() refers to; each run starts it at 0.
int referred = 0;
int& refOf() { return referred; }
void addTo(int& to, int value) { to += value; }

// A template type, for OBJTYPE: an uncounted holder of nothing.
struct Holder {};
Holder sharedHolder;
Holder* makeHolder(asITypeInfo*) { return &sharedHolder; }

// A method of one integer returning a reference, called by Thiscall1.
struct Slots {
    int values[8] = {};
    int& slot(int i) { return values[i & 7]; }
};
thread_local Slots slotsOfThisRun;
Slots* slots() { return &slotsOfThisRun; }

void registerAllocTypes(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Slots", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerScriptMethods(engine, "Slots", {{"int& slot(int)", asMETHOD(Slots, slot), asCALL_THISCALL, true}});
    registerScriptFunctions(engine, {{"Slots@ slots()", asFUNCTION(slots), true}});
    engine->RegisterGlobalFunction("void typed(?&in)", asFUNCTION(typedArgument), asCALL_CDECL);
    engine->RegisterGlobalFunction("int& refOf()", asFUNCTION(refOf), asCALL_CDECL);
    engine->RegisterGlobalFunction("void addTo(int&inout, int)", asFUNCTION(addTo), asCALL_CDECL);
    engine->RegisterObjectType("holder<class T>", 0, asOBJ_REF | asOBJ_NOCOUNT | asOBJ_TEMPLATE);
    engine->RegisterObjectBehaviour("holder<T>", asBEHAVE_FACTORY, "holder<T>@ f(int&in)", asFUNCTION(makeHolder),
                                    asCALL_CDECL);

    const asDWORD valueFlags = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<Vec>();
    engine->RegisterObjectType("Vec", sizeof(Vec), valueFlags);
    registerScriptBehaviours(engine, "Vec",
                             {{asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(makeVec), asCALL_CDECL_OBJLAST, true},
                              {asBEHAVE_CONSTRUCT, "void f(int, int)", asFUNCTION(makeVecFrom),
                               asCALL_CDECL_OBJLAST, true}});
    registerScriptProperties(engine, "Vec", {{"int x", asOFFSET(Vec, x)}, {"int y", asOFFSET(Vec, y)}});
    registerScriptMethods(engine, "Vec", {{"int sum() const", asFUNCTION(vecSum), asCALL_CDECL_OBJFIRST, true}});

    engine->RegisterObjectType("SlowVec", sizeof(Vec), valueFlags);
    registerScriptBehaviours(engine, "SlowVec",
                             {{asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(makeSlowVec), asCALL_CDECL_OBJLAST}});
    registerScriptProperties(engine, "SlowVec", {{"int x", asOFFSET(Vec, x)}, {"int y", asOFFSET(Vec, y)}});

    const asDWORD listFlags = asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS_ALLINTS | asGetTypeTraits<ListSum>();
    const struct {
        const char* type;
        const char* decl;
        void (*construct)(const void*, ListSum*);
    } lists[] = {
        {"IntList", "void f(int&in) {repeat int}", makeListSum},
        {"PairList", "void f(int&in) {repeat {int, int}}", makePairSum},
        {"AnyList", "void f(int&in) {repeat ?}", makeAnySum},
    };
    for (const auto& list : lists) {
        engine->RegisterObjectType(list.type, sizeof(ListSum), listFlags);
        registerScriptBehaviours(
            engine, list.type,
            {{asBEHAVE_LIST_CONSTRUCT, list.decl, asFUNCTION(list.construct), asCALL_CDECL_OBJLAST, true}});
        registerScriptMethods(engine, list.type,
                              {{"int count() const", asFUNCTION(listCount), asCALL_CDECL_OBJFIRST, true},
                               {"int total() const", asFUNCTION(listTotal), asCALL_CDECL_OBJFIRST, true}});
    }
}

struct AllocScript {
    const char* name;
    const char* decl;
    const char* text;
};

// Each runs its function and shows what it computed through record() and its result.
const AllocScript allocScripts[] = {
    {"value objects allocated on the heap: arguments by value, globals and class members", "int64 run()", R"(
int byValue(Vec v, int k) { v.x += k; return v.sum(); }
int slowByValue(SlowVec v) { return v.x * 10 + v.y; }
Vec made;
Vec given = Vec(3, 4);
SlowVec slow;
class Holder {
    Vec a;
    Vec b = Vec(5, -6);
    SlowVec c;
    int sum() const { return a.sum() + b.sum() * 3 + c.x; }
}
int64 run() {
    record(made.sum()); record(given.sum()); record(slow.x * 10 + slow.y);
    int64 total = 0;
    for (int i = 0; i < 20; i++) {
        Holder h;
        h.a.x += i;
        Holder@ other = Holder();
        other.b.y -= i;
        total = total * 3 + h.sum() + other.sum() + byValue(Vec(i, -i), 3) + byValue(h.b, i);
        total += slowByValue(SlowVec()) + slowByValue(h.c);
        total %= 1000000007;
    }
    return total;
})"},
    {"value objects copied and assigned", "int64 run()", R"(
class Box { Vec v; }
int64 run() {
    Vec a = Vec(1, 2);
    Vec b;
    b = a;
    a.x = 40;
    Box box;
    box.v = a;
    Box@ other = Box();
    other.v = box.v;
    box.v.y = 99;
    record(a.sum()); record(b.sum()); record(box.v.sum()); record(other.v.sum());
    Vec c = other.v;
    return c.sum();
})"},
    {"casts between script classes and interfaces", "int64 run()", R"(
interface Shape { int sides(); }
interface Named { int name(); }
class Base : Shape { int sides() { return 0; } }
class Square : Base, Named { int sides() override { return 4; } int name() { return 44; } }
class Line : Shape { int sides() { return 1; } }
Shape@ pick(int i) {
    if (i % 4 == 0) return Square();
    if (i % 4 == 1) return Line();
    if (i % 4 == 2) return Base();
    return null;
}
int64 run() {
    int64 total = 0;
    for (int i = 0; i < 8; i++) {
        Shape@ shape = pick(i);
        Square@ s = cast<Square>(shape);
        Named@ n = cast<Named>(shape);
        Base@ b = cast<Base>(shape);
        Line@ l = cast<Line>(shape);
        total = total * 10 + (s is null ? 0 : 1) + (n is null ? 0 : 2) + (b is null ? 0 : 4);
        if (n !is null) total += n.name();
        if (l !is null) total += l.sides() * 100000;
    }
    return total;
})"},
    {"initialisation lists of ints, of pairs and of any type", "int64 run()", R"(
int64 run() {
    int64 total = 0;
    for (int i = 0; i < 10; i++) {
        IntList a = {i, i * 2, 3, -4};
        IntList e = {};
        PairList p = {{i, 1}, {2, i}, {3, 3}};
        AnyList any = {i, 2.5, int64(7), i + 1};
        total = total * 7 + a.total() + a.count() * 1000 + e.count() + p.total() * 3 + p.count();
        total += any.count() * 10 + any.total();
        total %= 1000000007;
    }
    return total;
})"},
    {"integer powers, in range", "int64 run()", R"(
int64 run() {
    int64 total = 0;
    for (int b = -9; b <= 9; b++) {
        for (int e = 0; e < 9; e++) {
            int p = b ** e;
            uint u = uint(b + 9) ** uint(e);
            int64 w = int64(b) ** int64(e * 2);
            uint64 v = uint64(b + 9) ** uint64(e * 2);
            total = (total * 31 + p + u + w + int64(v)) % 1000000007;
        }
    }
    record(2 ** 30); record((-2) ** 30); record((-3) ** 19); record(1 ** 1000000); record((-1) ** 1000001);
    record(0 ** 5); record(int64(-2) ** int64(62)); record(int64(3) ** int64(39));
    record(int64(uint(2) ** uint(31))); record(int64(uint64(3) ** uint64(39)));
    record(int64(uint64(2) ** uint64(63)) ); record(int64(uint(1) ** uint(4000000000)));
    return total;
})"},
    {"float and double powers", "double run()", R"(
double run() {
    double total = 0;
    for (int i = -6; i <= 6; i++) {
        float f = float(i) * 0.75f;
        double d = double(i) * 1.25;
        total += f ** 2.5f + (f ** 3.0f) + d ** 2.0 + d ** 3 + (-d) ** -2 + 1.5f ** f + 0.0 ** d;
    }
    float nanf = (-2.0f) ** 0.5f;
    record(nanf != nanf ? 1 : 0);
    return total;
})"},
};

// Each raises in the interpreter (or not at all, when the exception belongs to the negative exponent).
const AllocScript powerEdges[] = {
    {"int overflow", "int run()", "int run() { int a = 46341; int b = 2; return a ** b; }"},
    {"int zero to the zero", "int run()", "int run() { int a = 0; int b = 0; return a ** b; }"},
    {"int negative exponents", "int run()", R"(
int run() { int t = 0; for (int b = -3; b <= 3; b++) if (b != 0) t = t * 3 + b ** -1 + b ** -2; return t; })"},
    {"int zero to a negative", "int run()", "int run() { int a = 0; int b = -1; return a ** b; }"},
    {"int most negative", "int run()", "int run() { int a = -2; int b = 31; return a ** b; }"},
    {"int past the exponent table", "int run()", "int run() { int a = 2; int b = 40; return a ** b; }"},
    {"uint overflow", "uint run()", "uint run() { uint a = 65536; uint b = 2; return a ** b; }"},
    {"uint zero to the zero", "uint run()", "uint run() { uint a = 0; uint b = 0; return a ** b; }"},
    {"int64 overflow", "int64 run()", "int64 run() { int64 a = 3037000500; int64 b = 2; return a ** b; }"},
    {"int64 most negative", "int64 run()", "int64 run() { int64 a = -8; int64 b = 21; return a ** b; }"},
    {"int64 negative exponent", "int64 run()", "int64 run() { int64 a = -1; int64 b = -3; return a ** b; }"},
    {"uint64 overflow", "uint64 run()", "uint64 run() { uint64 a = 2; uint64 b = 64; return a ** b; }"},
    {"uint64 zero to the zero", "uint64 run()", "uint64 run() { uint64 a = 0; uint64 b = 0; return a ** b; }"},
    {"float overflow", "float run()", "float run() { float a = 1e20f; float b = 3.0f; return a ** b; }"},
    {"float to minus infinity", "float run()", "float run() { float a = -1e20f; float b = 3.0f; return a ** b; }"},
    {"double overflow", "double run()", "double run() { double a = 1e200; double b = 2.0; return a ** b; }"},
    {"double to an int, overflow", "double run()", "double run() { double a = 1e200; int b = 2; return a ** b; }"},
    {"double zero to a negative int", "double run()", "double run() { double a = 0; int b = -1; return a ** b; }"},
};

// COPY of a null: a value member reached through a null handle.
const AllocScript copyEdges[] = {
    {"copy into a null object's member", "int64 run()", R"(
class Box { Vec v; }
int64 run() { Box@ b; Vec a(1, 2); record(1); b.v = a; return 5; })"},
    {"copy from a null object's member", "int64 run()", R"(
class Box { Vec v; }
int64 run() { Box@ b; Vec a(1, 2); record(1); a = b.v; return a.sum(); })"},
};

struct AllocRuns {
    ScriptRun interpreted;
    ScriptRun compiled;
    int interpretedConstructions = 0;
    int compiledConstructions = 0;
};

AllocRuns runAlloc(asIJITCompiler* jit, const AllocScript& script)
{
    AllocRuns runs;
    EngineUnderTest interpreter(nullptr);
    EngineUnderTest compiled(jit);
    for (EngineUnderTest* e : {&interpreter, &compiled}) {
        registerAllocTypes(e->engine());
    }
    if (!interpreter.build(script.text, runs.interpreted.buildErrors) ||
        !compiled.build(script.text, runs.compiled.buildErrors))
        return runs;
    referred = 0;
    vecConstructions = 0;
    slotsOfThisRun = Slots();
    runs.interpreted = interpreter.run(script.decl);
    runs.interpretedConstructions = vecConstructions;
    referred = 0;
    vecConstructions = 0;
    slotsOfThisRun = Slots();
    runs.compiled = compiled.run(script.decl);
    runs.compiledConstructions = vecConstructions;
    return runs;
}

void expectAlike(asIJITCompiler* jit, const AllocScript& script)
{
    const AllocRuns runs = runAlloc(jit, script);
    EXPECT_TRUE(runs.interpreted.buildErrors.empty()) << script.name << ": " << runs.interpreted.buildErrors;
    EXPECT_EQ(runs.compiled, runs.interpreted) << script.name;
    EXPECT_EQ(runs.compiledConstructions, runs.interpretedConstructions) << script.name;
}

TEST(Alloc, ValueObjectsListsCastsAndPowersRunAlike)
{
    asCJITCompiler compiler(asCJITCompiler::OptCheckDirectCalls);
    const unsigned long faults = directNativeFaults();
    for (const AllocScript& script : allocScripts)
        expectAlike(&compiler, script);
    EXPECT_EQ(directNativeFaults(), faults);
    const JitCoverage coverage = compiler.coverage();
    for (asEBCInstr op : allocRows) {
        EXPECT_GT(coverage.native[op], 0u) << asBCInfo[op].name << " never ran as generated code";
        EXPECT_EQ(coverage.vm[op], 0u) << asBCInfo[op].name << " was left to the interpreter";
    }
    EXPECT_GT(coverage.native[asBC_ALLOC], 0u) << "no value object was allocated by generated code";
    EXPECT_GT(coverage.vm[asBC_ALLOC], 0u) << "script objects and SlowVec are the interpreter's";
}

TEST(Alloc, PowersRaiseAsTheInterpreterDoes)
{
    asCJITCompiler compiler;
    for (const AllocScript& script : powerEdges)
        expectAlike(&compiler, script);
}

// Calls `T power(T, T)` of each integer type on one engine, the arguments set on the context: a thrown exception
// shows as `raised`.
class PowerCalls {
public:
    explicit PowerCalls(asIJITCompiler* jit) : engine(jit)
    {
        std::string errors;
        const bool built = engine.build("int pi(int a, int b) { return a ** b; }\n"
                                        "uint pu(uint a, uint b) { return a ** b; }\n"
                                        "int64 pi64(int64 a, int64 b) { return a ** b; }\n"
                                        "uint64 pu64(uint64 a, uint64 b) { return a ** b; }\n",
                                        errors);
        EXPECT_TRUE(built) << errors;
        context = engine.engine()->CreateContext();
    }
    ~PowerCalls() { context->Release(); }
    PowerCalls(const PowerCalls&) = delete;
    PowerCalls& operator=(const PowerCalls&) = delete;

    struct Result {
        bool raised;
        uint64_t value;
        bool operator==(const Result&) const = default;
    };
    // `type` 0 int, 1 uint, 2 int64, 3 uint64; the arguments are truncated to the type.
    Result power(int type, uint64_t base, uint64_t exponent)
    {
        static const char* const names[] = {"pi", "pu", "pi64", "pu64"};
        context->Prepare(engine.engine()->GetModule("test")->GetFunctionByName(names[type]));
        if (type < 2) {
            context->SetArgDWord(0, asDWORD(base));
            context->SetArgDWord(1, asDWORD(exponent));
        } else {
            context->SetArgQWord(0, base);
            context->SetArgQWord(1, exponent);
        }
        const bool raised = context->Execute() != asEXECUTION_FINISHED;
        uint64_t value = raised ? 0 : context->GetReturnQWord();
        if (type < 2)
            value &= 0xFFFFFFFFu;
        return {raised, value};
    }

private:
    EngineUnderTest engine;
    asIScriptContext* context = nullptr;
};

// Around the largest base the interpreter gives for each exponent (found by asking it), of either sign: the
// compiled code gives the same values and leaves the same powers to raise.
TEST(Alloc, IntegerPowersAtTheLibrarysLimits)
{
    asCJITCompiler compiler;
    PowerCalls interpreted(nullptr);
    PowerCalls compiled(&compiler);
    for (int type = 0; type < 4; ++type) {
        const bool wide = type >= 2;
        const bool isSigned = type == 0 || type == 2;
        for (uint64_t exponent = 0; exponent <= (wide ? 66u : 34u); ++exponent) {
            uint64_t low = 1, high = wide ? 0xFFFFFFFFull : 0xFFFFu; // every largest base is below `high`
            if (exponent < 2)
                high = 1000;
            while (low < high) { // the largest base in [low, high] that the interpreter gives
                const uint64_t middle = low + (high - low + 1) / 2;
                if (interpreted.power(type, middle, exponent).raised)
                    high = middle - 1;
                else
                    low = middle;
            }
            for (uint64_t base : {low - 1, low, low + 1, uint64_t(0), uint64_t(2)}) {
                for (const uint64_t signedBase : {base, isSigned ? uint64_t(0) - base : base}) {
                    EXPECT_EQ(compiled.power(type, signedBase, exponent), interpreted.power(type, signedBase, exponent))
                        << "type " << type << ": " << int64_t(signedBase) << " ** " << exponent;
                }
            }
        }
    }
    EXPECT_GT(compiler.coverage().native[asBC_POWi64], 0u);
}

// Cast over a hand-made stack: a successful cast leaves the object in the object register with a new reference
// and clears the register's object type, as the interpreter does; a failed one leaves both registers alone.
TEST(Alloc, ACastSetsTheObjectRegisterAndClearsItsType)
{
    EngineUnderTest engine(nullptr);
    std::string errors;
    ASSERT_TRUE(engine.build("interface I {}\nclass A : I {}\nclass B {}\n", errors)) << errors;
    asIScriptModule* module = engine.engine()->GetModule("test");
    asITypeInfo* const typeA = module->GetTypeInfoByName("A");
    asITypeInfo* const typeB = module->GetTypeInfoByName("B");
    auto* object = static_cast<asIScriptObject*>(engine.engine()->CreateScriptObject(typeA));
    ASSERT_NE(object, nullptr);
    struct Case {
        const char* to;
        bool succeeds;
    };
    for (const Case& c : {Case{"I", true}, Case{"A", true}, Case{"B", false}}) {
        const int typeId = module->GetTypeIdByDecl(c.to);
        std::vector<asDWORD> bytecode = {asDWORD(asBC_JitEntry), 0, 0, asDWORD(asBC_Cast), asDWORD(typeId), asBC_RET};
        std::vector<uintptr_t> table(bytecode.size(), 0);
        JitCoverage coverage;
        BytecodeWalk walk(bytecode.data(), bytecode.size(), table.data(), false, coverage);
        walk.setNativeCalls(engine.engine(), false);
        std::vector<uint8_t> code;
        walk.run(code);
        ASSERT_EQ(coverage.native[asBC_Cast], 1u);
        const std::unique_ptr<CodePage> page(CodePage::create(code));
        ASSERT_TRUE(page);
        void* handle = object;
        alignas(8) asDWORD stack[8] = {};
        void* const handleAddress = &handle;
        std::memcpy(stack + 4, &handleAddress, sizeof handleAddress);
        asSVMRegisters registers{};
        registers.stackPointer = stack + 4;
        registers.objectType = typeB; // whatever a call left there
        const int refsBefore = object->AddRef() - 1;
        object->Release();
        using Entry = void (*)(asSVMRegisters*, asPWORD);
        reinterpret_cast<Entry>(page->base())(&registers, asPWORD(page->base() + walk.nativeOffsets()[0]));
        EXPECT_EQ(registers.stackPointer, stack + 6) << c.to; // the handle's address popped
        EXPECT_EQ(registers.programPointer, &bytecode[5]) << c.to;
        EXPECT_EQ(registers.objectRegister, c.succeeds ? object : nullptr) << c.to;
        EXPECT_EQ(registers.objectType, c.succeeds ? nullptr : typeB) << c.to;
        const int refsAfter = object->AddRef() - 1;
        object->Release();
        EXPECT_EQ(refsAfter, refsBefore + (c.succeeds ? 1 : 0)) << c.to;
        if (c.succeeds)
            object->Release();
    }
    object->Release();
}

TEST(Alloc, ACopyOfANullLeavesTheInterpreterToRaise)
{
    asCJITCompiler compiler;
    for (const AllocScript& script : copyEdges) {
        const AllocRuns runs = runAlloc(&compiler, script);
        EXPECT_EQ(runs.interpreted.exception, "Null pointer access") << script.name;
        EXPECT_EQ(runs.compiled, runs.interpreted) << script.name;
    }
}

} // namespace

// The coverage table. The opcodes left to the interpreter by design, each for its reason:
struct DesignExit {
    asEBCInstr op;
    const char* reason;
};
const DesignExit designExits[] = {
    // Calls and returns push or pop a script frame, which only the context can do.
    {asBC_CALL, "a script call"},
    {asBC_CALLINTF, "an interface method's script call"},
    {asBC_CALLBND, "a bound import's script call"},
    {asBC_CallPtr, "a function handle's call"},
    {asBC_RET, "the frame's return"},
    // Natives not marked direct may raise, suspend or run a script; the interpreter calls them.
    {asBC_CALLSYS, "a native not marked direct"},
    {asBC_Thiscall1, "a native not marked direct"},
    // A script object's construction is a script call.
    {asBC_ALLOC, "a script object"},
    // String constants come from the string factory through PGA; this engine version's compiler no longer makes it.
    {asBC_STR, "never made"},
};

// Rows run as generated code that no script here leads this engine version's compiler to make (a null argument
// becomes a variable, a bool's test a JLowZ, and so on). Each is still translated, which the table test checks
// over a hand-made function.
const asEBCInstr madeByNoScript[] = {asBC_SwapPtr, asBC_PshNull, asBC_ClrHi, asBC_ChkRefS};

// Scripts that reach what the random programs and the corpus above do not.
const AllocScript coverageScripts[] = {
    {"a template's factory", "int64 run()", R"(
int64 run() { holder<int>@ a = holder<int>(); holder<float>@ b = holder<float>(); return (a is null ? 1 : 0) + (b is null ? 2 : 0); })"},
    {"bytes, words and their conversions", "int64 run()", R"(
int8 gByte = -3;
int16 gWord = 300;
int64 run() {
    int8 a = 5; int16 b = -7; uint8 c = 200; uint16 d = 60000;
    int8 e = int8(a * 30); int16 f = int16(b * 5000);
    gByte = e; gWord = f;
    bool t = a > 2;
    bool u = !t;
    record(e); record(f); record(c); record(d); record(t ? 1 : 0); record(u ? 1 : 0);
    return int64(gByte) * 100000 + gWord + c + d;
})"},
    {"globals, nulls, references behind arguments, function handles and bools from calls", "int64 run()", R"(
int gInt = 3;
funcdef int Op(int);
class Cell { int v = 1; Cell@ next; int get() const { return v; } }
int twice(int a) { return 2 * a; }
int idInt(int a) { return a; }
int isNull(Cell@ c) { return c is null ? 1 : 0; }
void store(int b, int &out a) { a = b; }
Cell@ makeCell(int v) { Cell c; c.v = v; return c; }
bool isOdd(int a) { return a % 2 != 0; }
int touch(Cell &in c, int k) { return c.v + k; }
int touchAfter(int k, Cell &inout c) { return c.v + k; }
int viaRef(Cell &in c, Cell@ h) { return c.v + (h is null ? 1 : 0); }
int64 run() {
    int64 total = 0;
    for (int i = 0; i < 4; i++) {
        gInt = 7;
        int local = i * 3;
        gInt = local;
        total = total * 5 + idInt(gInt) + isNull(null);
        int x = 0;
        store(idInt(i), x);
        total += x + makeCell(i).get();
        Op@ f = twice;
        total += f(i);
        if (isOdd(i)) total += 100;
        if (wideBool()) total += 1000;
        Cell@ c = makeCell(i + 1);
        Cell@ d = c.next;
        total += touch(c, i) + touchAfter(idInt(i), c) + viaRef(makeCell(i), c);
        addTo(refOf(), i);
        total += refOf();
        if (d is null) total += 3;
        typed(i); typed(c); typed(0.5);
        slots().slot(i) += i;
        total += slots().slot(i + 8);
    }
    return total;
})"},
};

// Every opcode of the library either ran as generated code in one of the programs here, or is in the list above.
TEST(Coverage, EveryOpcodeRunsAsGeneratedCodeOrIsLeftByDesign)
{
    asCJITCompiler compiler;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        SeededChoices plain(seed);
        runBoth(&compiler, generateProgram(plain), "int64 run()");
        SeededChoices handles(seed);
        runBoth(&compiler, generateHandleProgram(handles), "int64 run()");
    }
    for (const AllocScript& script : allocScripts)
        expectAlike(&compiler, script);
    for (const AllocScript& script : coverageScripts)
        expectAlike(&compiler, script);
    const JitCoverage coverage = compiler.coverage();
    std::set<int> byDesign;
    for (const DesignExit& exit : designExits)
        byDesign.insert(exit.op);
    for (asEBCInstr op : madeByNoScript) {
        byDesign.insert(op);
        // JitEntry, the row with zero arguments, RET.
        std::vector<asDWORD> bytecode = {asDWORD(asBC_JitEntry), 0, 0, asDWORD(op)};
        bytecode.resize(bytecode.size() + size_t(asBCTypeSize[asBCInfo[op].type]) - 1, 0);
        bytecode.push_back(asBC_RET);
        std::vector<uintptr_t> table(bytecode.size(), 0);
        JitCoverage rows;
        BytecodeWalk walk(bytecode.data(), bytecode.size(), table.data(), false, rows);
        std::vector<uint8_t> code;
        walk.run(code);
        EXPECT_EQ(rows.native[op], 1u) << asBCInfo[op].name << " is no longer translated";
    }
    std::string missing;
    for (int op = 0; op < asBC_MAXBYTECODE; ++op) {
        if (!byDesign.count(op) && coverage.native[op] == 0)
            missing += std::string(asBCInfo[op].name) + " ";
    }
    EXPECT_EQ(missing, "") << "opcodes that never ran as generated code";
    // Those left by design for some of their forms run the others as generated code.
    for (asEBCInstr op : {asBC_CALLSYS, asBC_Thiscall1, asBC_ALLOC})
        EXPECT_GT(coverage.native[op], 0u) << asBCInfo[op].name;
}
