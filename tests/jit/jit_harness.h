// Runs one script on an engine that interprets it and on one that runs it under a compiler of generated code, and
// captures everything a script can show: its result, a recording native's trace, its globals, its exception.
#pragma once
#include <angelscript.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct ScriptRun {
    std::string buildErrors; // non-empty: the script did not build (nothing ran)
    int state = -1;          // asEXECUTION_*
    uint64_t returned = 0;   // the value register as the function left it, to the width of its return type
    std::vector<int64_t> trace;
    std::string globals;
    std::string exception;
    int line = 0;
    bool operator==(const ScriptRun&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ScriptRun& run);

struct RunOptions {
    // Not zero: a line callback aborts the context at its n-th call (a run limit that needs no clock).
    unsigned abortAtCallback = 0;
};

// One engine configured as the program configures its engines, with the natives the tests use:
//   void record(int64)   appends to the run's trace
//   bool wideBool()      a native that leaves 0x100 in its 4-byte result: false by its low byte
//   int64 passThrough(int64)
class EngineUnderTest {
public:
    // `jit` null: the engine only interprets. The engine does not own the compiler.
    explicit EngineUnderTest(AngelScript::asIJITCompiler* jit);
    ~EngineUnderTest();
    EngineUnderTest(const EngineUnderTest&) = delete;
    EngineUnderTest& operator=(const EngineUnderTest&) = delete;

    // Builds the module "test" anew; false with the messages in `errors`.
    bool build(const std::string& script, std::string& errors);
    // Runs the function of declaration `decl` (no arguments) of the last build.
    ScriptRun run(const char* decl, RunOptions options = {});
    AngelScript::asIScriptEngine* engine() const { return scriptEngine; }

private:
    AngelScript::asIScriptEngine* scriptEngine;
    std::string messages;
};

// The same script built and run on an interpreting engine and on one with `jit`: first the interpreter's run.
struct BothRuns {
    ScriptRun interpreted;
    ScriptRun compiled;
};
BothRuns runBoth(AngelScript::asIJITCompiler* jit, const std::string& script, const char* decl,
                 RunOptions options = {});
