// The compiler's pages: the stubs every function begins with, no page of ours writable and executable at once,
// every page unmapped when its function is released or the compiler goes, failures leaving the function to the
// interpreter.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "jit/internal/asCJITCompiler.h"
#include "tests/jit/jit_harness.h"
#include "tests/support/log_capture.h"

using namespace AngelScript;

namespace {

const char* const threeFunctions = R"(
int one() { return 1; }
int two() { return one() + 1; }
int loop() { int s = 0; for (int i = 0; i < 10; i++) s += i; return s; }
)";

struct Mapping {
    uintptr_t start = 0, end = 0;
    std::string permissions;
};

std::vector<Mapping> mappings()
{
    std::vector<Mapping> list;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        Mapping m;
        char dash = 0;
        in >> std::hex >> m.start >> dash >> m.end >> m.permissions;
        list.push_back(m);
    }
    return list;
}

// The mapping that holds `address`, or an empty one.
Mapping mappingOf(const void* address)
{
    for (const Mapping& m : mappings())
        if (uintptr_t(address) >= m.start && uintptr_t(address) < m.end)
            return m;
    return {};
}

std::string hex(const uint8_t* bytes, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

TEST(CodePages, EveryFunctionBeginsWithTheEntryAndExitStubs)
{
    // An interpreting engine ignores the entries a compilation writes into the bytecode: the test compiles alone.
    EngineUnderTest engine(nullptr);
    std::string errors;
    ASSERT_TRUE(engine.build(threeFunctions, errors)) << errors;
    asIScriptFunction* function = engine.engine()->GetModule("test")->GetFunctionByDecl("int one()");
    ASSERT_NE(function, nullptr);
    asCJITCompiler compiler;
    asJITFunction entry = nullptr;
    ASSERT_EQ(compiler.CompileFunction(function, &entry), 0);
    const auto* code = reinterpret_cast<const uint8_t*>(entry);
    // push rbx, r12, r13, r14, r15; mov r14,rdi; mov r13,[r14+8]; mov r12,[r14+16]; mov rbx,[r14+24]; jmp rsi
    EXPECT_EQ(hex(code, 28), "53 41 54 41 55 41 56 41 57 49 89 FE 4D 8B 6E 08 4D 8B 66 10 49 8B 5E 18 FF E6"
                             " 49 89");
    // mov [r14],rdx; mov [r14+8],r13; mov [r14+16],r12; mov [r14+24],rbx; pop r15..rbx; ret
    EXPECT_EQ(hex(code + 26, 25), "49 89 16 4D 89 6E 08 4D 89 66 10 49 89 5E 18 41 5F 41 5E 41 5D 41 5C 5B C3");
}

TEST(CodePages, NoPageIsWritableAndExecutableAndReleaseUnmapsThem)
{
    std::vector<std::pair<const void*, size_t>> pages;
    {
        asCJITCompiler compiler;
        {
            EngineUnderTest engine(&compiler);
            std::string errors;
            ASSERT_TRUE(engine.build(threeFunctions, errors)) << errors;
            pages = compiler.pageRanges();
            ASSERT_GE(pages.size(), 3u) << "one page per compiled function";
            for (const auto& [base, size] : pages) {
                const Mapping m = mappingOf(base);
                // Exactly read-execute over the whole page: never writable while it can run.
                EXPECT_EQ(m.permissions, "r-xp") << "page at " << base;
                EXPECT_LE(m.start, uintptr_t(base));
                EXPECT_GE(m.end, uintptr_t(base) + size);
            }
        }
        // The engine released every function on its way out.
        EXPECT_TRUE(compiler.pageRanges().empty());
    }
    // Unmapped, the address holds no code; it may hold someone else's data already: an allocator (ASan's, even
    // while this reads the map) takes freed addresses at once, so "not mapped at all" would depend on luck.
    for (const auto& [base, size] : pages)
        EXPECT_EQ(mappingOf(base).permissions.find('x'), std::string::npos) << "page at " << base << " is still code";
}

TEST(CodePages, TheDestructorFreesPagesNeverReleased)
{
    EngineUnderTest engine(nullptr);
    std::string errors;
    ASSERT_TRUE(engine.build(threeFunctions, errors)) << errors;
    asIScriptFunction* function = engine.engine()->GetModule("test")->GetFunctionByDecl("int loop()");
    auto* compiler = new asCJITCompiler;
    asJITFunction entry = nullptr;
    ASSERT_EQ(compiler->CompileFunction(function, &entry), 0);
    compiler->ReleaseJITFunction(reinterpret_cast<asJITFunction>(uintptr_t(0x10))); // never handed out: ignored
    EXPECT_EQ(compiler->pageRanges().size(), 1u);
    const void* page = reinterpret_cast<const void*>(entry);
    EXPECT_EQ(mappingOf(page).permissions.substr(0, 3), "r-x");
    delete compiler;
    EXPECT_EQ(mappingOf(page).permissions, "") << "the destructor frees pages never released";
}

// A system that refuses the mapping costs speed, never a result: each function is interpreted, and the log says so
// once, not once per function.
TEST(CodePages, RefusedPagesLeaveEveryFunctionToTheInterpreterAndAreLoggedOnce)
{
    qvtest::LogCapture log;
    setenv("QUORVANE_TEST_JIT_NO_PAGES", "1", 1);
    asCJITCompiler compiler;
    const BothRuns runs = runBoth(&compiler, threeFunctions, "int loop()");
    unsetenv("QUORVANE_TEST_JIT_NO_PAGES");
    EXPECT_EQ(runs.compiled, runs.interpreted);
    EXPECT_EQ(runs.compiled.returned & 0xFFFFFFFF, 45u);
    EXPECT_TRUE(compiler.pageRanges().empty());
    int reports = 0;
    for (const std::string& line : log.lines())
        reports += line.find("Script compiler of generated code: no executable page") != std::string::npos;
    EXPECT_EQ(reports, 1) << log.text();
}

// A thread's cached context keeps its engine past the session's release of it, and the engine may release some
// functions only when that context goes (the session tests' script classes): the compiler the session let go stays
// until then, and goes with the last of them.
TEST(CodePages, ARetiredCompilerGoesWithTheLastFunctionReleased)
{
    EngineUnderTest engine(nullptr);
    std::string errors;
    ASSERT_TRUE(engine.build(threeFunctions, errors)) << errors;
    asIScriptModule* module = engine.engine()->GetModule("test");
    auto* compiler = new asCJITCompiler;
    asJITFunction one = nullptr, loop = nullptr;
    ASSERT_EQ(compiler->CompileFunction(module->GetFunctionByDecl("int one()"), &one), 0);
    ASSERT_EQ(compiler->CompileFunction(module->GetFunctionByDecl("int loop()"), &loop), 0);
    asCJITCompiler::retire(compiler);
    compiler->ReleaseJITFunction(one);
    EXPECT_EQ(mappingOf(reinterpret_cast<const void*>(one)).permissions, "");
    EXPECT_EQ(mappingOf(reinterpret_cast<const void*>(loop)).permissions, "r-xp") << "still held: still there";
    compiler->ReleaseJITFunction(loop); // the last: the compiler goes with it
    EXPECT_EQ(mappingOf(reinterpret_cast<const void*>(loop)).permissions, "");
}

TEST(CodePages, AFunctionWithoutBytecodeIsNotCompiled)
{
    asCJITCompiler compiler;
    asJITFunction entry = nullptr;
    EXPECT_EQ(compiler.CompileFunction(nullptr, &entry), 1);
    EXPECT_EQ(entry, nullptr);
}

} // namespace
