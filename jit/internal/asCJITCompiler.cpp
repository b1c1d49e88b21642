// CompileFunction and ReleaseJITFunction: translate into a buffer, place the code on its own read-execute page,
// point the bytecode's JitEntry instructions at it; free it all again.
#include "jit/internal/asCJITCompiler.h"

#include <cstring>
#include <exception>

#include "foundation/log.h"

using namespace AngelScript;

namespace {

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
        auto table = std::make_unique<uintptr_t[]>(length);
        JitCoverage compiled;
        BytecodeWalk walk(bytecode, length, table.get(), (options & OptVmSwitch) != 0, compiled);
        walk.setNativeCalls(function->GetEngine(), (options & OptCheckDirectCalls) != 0);
        std::vector<uint8_t> code;
        code.reserve(length * 16);
        walk.run(code);
        std::unique_ptr<CodePage> page(CodePage::create(code));
        if (!page) {
            logFailureOnce("no executable page could be mapped");
            return asERROR;
        }
        for (asUINT word = 0; word < length; ++word)
            if (walk.nativeOffsets()[word] >= 0)
                table[word] = uintptr_t(page->base() + walk.nativeOffsets()[word]);
        pointEntriesAt(bytecode, walk, page->base());
        const asJITFunction entry = reinterpret_cast<asJITFunction>(page->base());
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
    return asERROR;
}

void asCJITCompiler::ReleaseJITFunction(asJITFunction func)
{
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (functionPages.erase(func) == 0)
            return;
        addressTables.erase(func);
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

// Under the lock.
void asCJITCompiler::logFailureOnce(const char* what)
{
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
