// The per-thread scratch buffer behind held snapshots of child lists.
#include "universe/internal/child_snapshot.h"

#include <algorithm>

#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {
std::vector<generic_object*>& scratchBuffer()
{
    thread_local std::vector<generic_object*> buffer;
    return buffer;
}
} // namespace

ChildSnapshot::ChildSnapshot() : buffer(scratchBuffer()), base(buffer.size()) {}

ChildSnapshot::~ChildSnapshot()
{
    for (std::size_t i = 0; i < held; ++i)
        releaseObject(buffer[base + i]);
    buffer.resize(base);
}

void ChildSnapshot::reserve(std::size_t more) { buffer.reserve(base + count + more); }


// Each reference is an interlocked increment, which waits for its cache line: the lines a few entries ahead are
// asked for first, so that the increments do not wait one after the other.
void ChildSnapshot::hold()
{
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < std::min(ahead, count); ++i)
        __builtin_prefetch(buffer[base + i], 1);
    for (; held < count; ++held) {
        if (held + ahead < count)
            __builtin_prefetch(buffer[base + held + ahead], 1);
        buffer[base + held]->addRef();
    }
}


void ChildSnapshot::prefetchAfter(std::size_t i) const
{
    // The object three ahead, and the mover of the one two ahead (whose own lines were asked for a tick ago).
    if (i + 3 < count)
        buffer[base + i + 3]->prefetchObject();
    if (i + 2 < count)
        buffer[base + i + 2]->prefetchMover();
}
