// Code pages: mapping, the one switch from read-write to read-execute, and unmapping.
#include "jit/internal/code_page.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

size_t roundToPages(size_t bytes)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

} // namespace

CodePage* CodePage::create(const std::vector<uint8_t>& code)
{
    if (code.empty())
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
