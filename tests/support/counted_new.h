// Counts every allocation of a test program through a replaced global operator new, for tests that prove a path
// allocates nothing. Include it in exactly one file of a program of its own (the folders' "alone" tests): the
// replacement holds for the whole program.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace qvtest {
inline std::atomic<size_t> allocations{0};
}

// This program's operator new is malloc and its delete free: the pairing the compiler cannot see is right here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    qvtest::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
