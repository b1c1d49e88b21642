// The compiler of generated code against the interpreter: the fuzzer's bytes choose a small program over integers,
// floats and doubles (loops, conditions, switches, globals, divisions, conversions), which runs on an interpreting
// engine and on one with the program's compiler, reached the way a session reaches it (the JIT library's
// registration, the script host's link). Any difference in result, recorded trace, globals or exception ends the
// run as a finding.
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
    ByteChoices choices(data, size);
    const std::string program = generateProgram(choices);
    const BothRuns runs = runBoth(sessionCompiler(), program, "int64 run()");
    if (runs.compiled == runs.interpreted)
        return 0;
    std::fprintf(stderr, "interpreted and compiled runs differ\n%s\n", program.c_str());
    std::abort();
}
