// The compiler of generated code against the interpreter: the fuzzer's first byte picks a family of programs, the
// rest chooses one small program of it, which runs on an interpreting engine and on one with the program's
// compiler, reached the way a session reaches it (the JIT library's registration, the script host's link). Any
// difference in result, recorded trace, globals or exception ends the run as a finding.
//   even first byte: integers, floats and doubles, conversions, divisions, switches, globals and calls of natives
//                    that generated code calls directly
//   odd first byte:  the same with handles of a script class (copies, nulls, members, frees)
// The seeds (fuzz/seeds/jit_differential_fuzz) are the seeded programs of the jit tests written out as these bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "jit/jit_library.h"
#include "script/script_registrars.h"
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool handles = data[0] & 1;
    ByteChoices choices(data + 1, size - 1);
    const std::string program = handles ? generateHandleProgram(choices) : generateProgram(choices);
    const BothRuns runs = runBoth(sessionCompiler(), program, "int64 run()");
    if (runs.compiled == runs.interpreted)
        return 0;
    std::fprintf(stderr, "interpreted and compiled runs differ\n%s\n", program.c_str());
    std::abort();
}
