// Bay reservations.
#include "orders/kinds/internal/bay_space.h"

#include <atomic>

#include "universe/generic_object.h"

namespace {
// Keeps a running total of promised bay space in each carrier's bayReserved and reports what
// remains. Reserving and releasing go through atomic views of that plain float, so concurrent
// changes are not lost. With capacity 100, 40 used and 25 reserved, free space is 60 and
// unreserved space 35.
std::atomic_ref<float> reservedOf(generic_object* carrier) { return std::atomic_ref<float>(carrier->bayReserved); }

float readReserved(const generic_object* carrier)
{
    return std::atomic_ref<float>(const_cast<float&>(carrier->bayReserved)).load(std::memory_order_relaxed);
}
} // namespace

void reserveBaySpace(generic_object* carrier, float space)
{
    reservedOf(carrier).fetch_add(space, std::memory_order_relaxed);
}

void releaseBaySpace(generic_object* carrier, float space)
{
    std::atomic_ref<float> reserved = reservedOf(carrier);
    float now = reserved.load(std::memory_order_relaxed);
    float next;
    do {
        next = now - space;
        // Rounding residue and negative results become zero; a failed exchange reloads `now`, so
        // `next` is worked out again.
        if (next < 0.001f)
            next = 0;
    } while (!reserved.compare_exchange_weak(now, next, std::memory_order_relaxed));
}

float freeBaySpace(const generic_object* carrier) { return carrier->bayCapacity - carrier->bayUsed; }

float unreservedBaySpace(const generic_object* carrier) { return freeBaySpace(carrier) - readReserved(carrier); }
