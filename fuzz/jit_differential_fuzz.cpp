// The compiler of generated code against the interpreter: the fuzzer's first byte picks a family of programs, the
// rest chooses one small program of it, which runs on an interpreting engine and on one with the program's
// compiler, reached the way a session reaches it (the JIT library's registration, the script host's link). Any
// difference in result, recorded trace, what the natives received, globals or exception ends the run as a finding.
//   first byte % 3 == 0: integers, floats and doubles, conversions, divisions, switches, globals, a direct native
//                    1: the same with handles of a script class (copies, nulls, members, frees)
//                    2: the same calling natives of every convention directly (mixed arguments, methods, virtuals)
// The seeds (fuzz/seeds/jit_differential_fuzz) are the seeded programs of the jit tests written out as these bytes
// (RecordingChoices): values-N, handles-N and calls-N are seed N of each family.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "jit/jit_library.h"
#include "script/script_registrars.h"
#include "tests/jit/call_natives.h"
#include "tests/jit/jit_harness.h"
#include "tests/jit/program_generator.h"

namespace {

// One compiler for the whole run, as one session's engines share one; it lives until the process ends.
AngelScript::asIJITCompiler* sessionCompiler()
{
    static AngelScript::asIJITCompiler* compiler = [] {
        registerJitLibrary();
        return scriptJitLink->createCompiler();
    }();
    return compiler;
}

struct Runs {
    ScriptRun interpreted;
    ScriptRun compiled;
    std::vector<int64_t> interpretedCalls;
    std::vector<int64_t> compiledCalls;
};

// As runBoth, with the call natives on both engines and their state reset before each run.
Runs runBothWithNatives(const std::string& program)
{
    Runs runs;
    EngineUnderTest interpreter(nullptr);
    EngineUnderTest compiled(sessionCompiler());
    registerCallNatives(interpreter.engine());
    registerCallNatives(compiled.engine());
    if (!interpreter.build(program, runs.interpreted.buildErrors) ||
        !compiled.build(program, runs.compiled.buildErrors))
        return runs;
    resetCallNatives();
    runs.interpreted = interpreter.run("int64 run()");
    runs.interpretedCalls = callTrace();
    resetCallNatives();
    runs.compiled = compiled.run("int64 run()");
    runs.compiledCalls = callTrace();
    return runs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    using Generate = std::string (*)(ProgramChoices&);
    static const Generate families[] = {&generateProgram, &generateHandleProgram, &generateCallProgram};
    ByteChoices choices(data + 1, size - 1);
    const std::string program = families[data[0] % 3](choices);
    const Runs runs = runBothWithNatives(program);
    if (runs.compiled == runs.interpreted && runs.compiledCalls == runs.interpretedCalls)
        return 0;
    std::fprintf(stderr, "interpreted and compiled runs differ\n%s\n", program.c_str());
    std::abort();
}
