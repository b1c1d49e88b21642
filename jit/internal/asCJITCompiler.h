// The compiler of generated code that both script engines of a session share: code pages, the per-function tables,
// the lock and the counters of what became native.
#pragma once
#include <angelscript.h>

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "jit/internal/bytecode_walk.h"
#include "jit/internal/code_page.h"

class asCJITCompiler : public AngelScript::asIJITCompiler {
public:
    // `options` bits, fixed for the compiler's life.
    enum : uint32_t {
        OptVmSwitch = 0x10, // switch jumps are left to the interpreter
        OptCheckDirectCalls = 0x20, // test hook: direct native calls are bracketed for setScriptException's check
        OptLogOpcodes = 0x40, // test hook: `retire` also logs each opcode's native and interpreted counts
    };

    // What the compiler made over its life (a session's): functions given code and refused, instructions
    // translated of those met, and the code's bytes against the whole pages that hold it.
    struct Statistics {
        unsigned compiled = 0, declined = 0;
        uint64_t nativeInstructions = 0, instructions = 0;
        uint64_t codeBytes = 0, pageBytes = 0;
    };

    explicit asCJITCompiler(uint32_t optionBits = 0) : options(optionBits) {}
    // Frees every page and table still held (the engines normally release each function first).
    ~asCJITCompiler() override = default;
    asCJITCompiler(const asCJITCompiler&) = delete;
    asCJITCompiler& operator=(const asCJITCompiler&) = delete;

    // Called by either engine, on the thread that builds a module. Returns 0 with the entry in `output`; 1 for a
    // function without bytecode; a negative value when the code cannot be made (logged once per compiler): the
    // function is then interpreted. Throws nothing.
    int CompileFunction(AngelScript::asIScriptFunction* function, AngelScript::asJITFunction* output) override;
    // Frees the function's page and table; an address this compiler did not hand out is ignored. After `retire`,
    // the release of the last function deletes the compiler.
    void ReleaseJITFunction(AngelScript::asJITFunction func) override;

    // The session is done with the compiler: it logs its statistics (verbose), then goes now when no function holds
    // code, else with the release of the last one. An engine that a context still holds outlives the session's release of it, and releases its
    // functions only when that context goes.
    static void retire(asCJITCompiler* compiler);

    // Test hooks: what became native and what was left to the interpreter, per opcode; the pages held now.
    JitCoverage coverage() const;
    std::vector<std::pair<const void*, size_t>> pageRanges() const;
    Statistics statistics() const;

private:
    void logFailureOnce(const char* what);
    void reportUnknownOpcode(int opcode);
    void logStatistics() const;

    const uint32_t options;
    // Both engines compile and release through this one object, possibly from two loader threads.
    mutable std::mutex lock;
    std::map<AngelScript::asJITFunction, std::unique_ptr<CodePage>> functionPages;
    // Kept only for functions whose switch jumps read them at run time.
    std::map<AngelScript::asJITFunction, std::unique_ptr<uintptr_t[]>> addressTables;
    JitCoverage counts;
    Statistics totals; // its instruction counts are summed from `counts` when asked
    std::bitset<256> reportedOpcodes;
    bool failureLogged = false;
    bool retired = false;
};
