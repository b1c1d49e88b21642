// Code pages: mapping, the one switch from read-write to read-execute, and unmapping.
#include "jit/internal/code_page.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

size_t roundToPages(size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A test hook: QUORVANE_TEST_JIT_NO_PAGES=1 makes every mapping fail, as a system out of mappings would, so that
// tests see the compiler leave its functions to the interpreter.
bool pagesRefusedForTest()
{
    const char* value = std::getenv("QUORVANE_TEST_JIT_NO_PAGES");
    return value && *value == '1';
}

} // namespace

CodePage* CodePage::create(const std::vector<uint8_t>& code)
{
    if (code.empty() || pagesRefusedForTest())
        return nullptr;
    const size_t length = roundToPages(code.size());
    void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    std::memcpy(mapped, code.data(), code.size());
    // The rest of the last page stays zero: never jumped to.
    if (mprotect(mapped, length, PROT_READ | PROT_EXEC) != 0) {
        munmap(mapped, length);
        return nullptr;
    }
    return new CodePage(static_cast<uint8_t*>(mapped), length, code.size());
}

CodePage::~CodePage() { munmap(start, length); }
