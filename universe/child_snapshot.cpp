// The per-thread scratch buffer behind held snapshots of child lists.
#include "universe/internal/child_snapshot.h"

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
    for (std::size_t i = 0; i < count; ++i)
        releaseObject(buffer[base + i]);
    buffer.resize(base);
}

void ChildSnapshot::reserve(std::size_t more) { buffer.reserve(base + count + more); }

void ChildSnapshot::add(generic_object* object)
{
    object->addRef();
    buffer.push_back(object);
    ++count;
}

generic_object* ChildSnapshot::operator[](std::size_t i) const { return buffer[base + i]; }
