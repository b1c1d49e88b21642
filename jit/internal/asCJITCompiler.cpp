// CompileFunction and ReleaseJITFunction: translate into a buffer, place the code on its own read-execute page,
// point the bytecode's JitEntry instructions at it; free it all again.
#include "jit/internal/asCJITCompiler.h"

#include <cstring>
#include <exception>

#include "foundation/log.h"

using namespace AngelScript;

namespace {

// Compiles script functions to native code and keeps the results until the engines give them back.
// CompileFunction walks the bytecode into a plain buffer, copies that to a CodePage, then patches
// the JitEntry arguments, which need the page's final address. The page base doubles as the
// function pointer handed out and as the key that ReleaseJITFunction looks up. One mutex covers
// the maps, the counters and the log-once state.
void addCounts(JitCoverage& into, const JitCoverage& from)
{
    for (size_t op = 0; op < into.native.size(); ++op) {
        into.native[op] += from.native[op];
        into.vm[op] += from.vm[op];
    }
}

// The interpreter passes a JitEntry's argument to the entry stub, which jumps there; 0 means "not an entry".
void pointEntriesAt(asDWORD* bytecode, const BytecodeWalk& walk, const uint8_t* base)
{
    for (size_t word : walk.entryWords()) {
        const asPWORD address = asPWORD(base + walk.nativeOffsets()[word]);
        // The argument is pointer-sized inside a stream of 32-bit words, so it may not be aligned
        // for a pointer; memcpy copes with that.
        std::memcpy(bytecode + word + 1, &address, sizeof address);
    }
}

} // namespace

int asCJITCompiler::CompileFunction(asIScriptFunction* function, asJITFunction* output)
{
    asUINT length = 0;
    asDWORD* bytecode = function ? function->GetByteCode(&length) : nullptr;
    if (!bytecode || length == 0)
        return 1;
    std::lock_guard<std::mutex> guard(lock);
    try {
        // The walk gets the array's address before the code exists; the entries are filled in once
        // the page is placed. Moving the unique_ptr into the map later leaves the array where it
        // is.
        auto table = std::make_unique<uintptr_t[]>(length);
        // Counted apart, so a translation that throws leaves the shared counts untouched.
        JitCoverage compiled;
        BytecodeWalk walk(bytecode, length, table.get(), (options & OptVmSwitch) != 0, compiled);
        walk.setNativeCalls(function->GetEngine(), (options & OptCheckDirectCalls) != 0);
        std::vector<uint8_t> code;
        code.reserve(length * 16);
        walk.run(code);
        std::unique_ptr<CodePage> page(CodePage::create(code));
        if (!page) {
            logFailureOnce("no executable page could be mapped");
            ++totals.declined;
            return asERROR;
        }
        ++totals.compiled;
        totals.codeBytes += page->used();
        totals.pageBytes += page->size();
        // A negative offset marks a word without native code, whose slot keeps the zero from
        // make_unique. With the page at 0x10000, offset 0x40 is stored as 0x10040.
        for (asUINT word = 0; word < length; ++word)
            if (walk.nativeOffsets()[word] >= 0)
                table[word] = uintptr_t(page->base() + walk.nativeOffsets()[word]);
        pointEntriesAt(bytecode, walk, page->base());
        const asJITFunction entry = reinterpret_cast<asJITFunction>(page->base());
        // This empties `page`, so everything that reads the page comes before it.
        functionPages.emplace(entry, std::move(page));
        if (walk.keepsAddressTable())
            addressTables.emplace(entry, std::move(table));
        addCounts(counts, compiled);
        if (walk.unknownOpcode() >= 0)
            reportUnknownOpcode(walk.unknownOpcode());
        *output = entry;
        return asSUCCESS;
    } catch (const std::exception& e) {
        logFailureOnce(e.what());
    } catch (...) {
        logFailureOnce("unknown failure");
    }
    ++totals.declined;
    return asERROR;
}

void asCJITCompiler::ReleaseJITFunction(asJITFunction func)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        // An unknown address leaves before `last` can be set, so it never deletes a retired
        // compiler.
        if (functionPages.erase(func) == 0)
            return;
        addressTables.erase(func);
        // Decided under the lock but acted on after it: the guard must unlock the mutex before the
        // object that holds it goes.
        last = retired && functionPages.empty();
    }
    // Nobody else can reach a retired compiler without functions: the engines release each function once.
    if (last)
        delete this;
}

void asCJITCompiler::retire(asCJITCompiler* compiler)
{
    bool unused = false;
    {
        std::lock_guard<std::mutex> guard(compiler->lock);
        compiler->retired = true;
        unused = compiler->functionPages.empty();
    }
    // Both engines have built everything they will: the figures are final.
    compiler->logStatistics();
    if (unused)
        delete compiler;
}

JitCoverage asCJITCompiler::coverage() const
{
    std::lock_guard<std::mutex> guard(lock);
    return counts;
}

std::vector<std::pair<const void*, size_t>> asCJITCompiler::pageRanges() const
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::pair<const void*, size_t>> ranges;
    for (const auto& [entry, page] : functionPages)
        ranges.emplace_back(page->base(), page->size());
    return ranges;
}

asCJITCompiler::Statistics asCJITCompiler::statistics() const
{
    std::lock_guard<std::mutex> guard(lock);
    Statistics result = totals;
    for (size_t op = 0; op < counts.native.size(); ++op) {
        result.nativeInstructions += counts.native[op];
        // With 30 native and 10 left to the interpreter, this adds 40.
        result.instructions += counts.native[op] + counts.vm[op];
    }
    return result;
}

void asCJITCompiler::logStatistics() const
{
    // Takes the lock itself, as coverage() below does, so this method must not be called with the
    // mutex held.
    const Statistics s = statistics();
    // The code size is rounded up: 1500 bytes print as 2 KB.
    logInfo("JIT: %u functions compiled, %u declined; %llu of %llu instructions native; %llu KB code in %llu KB of "
            "pages\n",
            s.compiled, s.declined, (unsigned long long)s.nativeInstructions, (unsigned long long)s.instructions,
            (unsigned long long)((s.codeBytes + 1023) / 1024), (unsigned long long)(s.pageBytes / 1024));
    if (!(options & OptLogOpcodes))
        return;
    const JitCoverage table = coverage();
    for (size_t op = 0; op < table.native.size(); ++op)
        if (table.native[op] || table.vm[op])
            logPrint("JIT opcode %s: %llu native, %llu interpreted\n", asBCInfo[op].name,
                     (unsigned long long)table.native[op], (unsigned long long)table.vm[op]);
}

// Under the lock.
void asCJITCompiler::logFailureOnce(const char* what)
{
    // One flag serves all reasons, so a later failure of another kind is not logged either.
    if (failureLogged)
        return;
    failureLogged = true;
    logError("Script compiler of generated code: %s; the function is interpreted\n", what);
}

// Under the lock.
void asCJITCompiler::reportUnknownOpcode(int opcode)
{
    if (reportedOpcodes.test(size_t(opcode)))
        return;
    reportedOpcodes.set(size_t(opcode));
    logPrint("Unhandled op: %i\n", opcode);
}
