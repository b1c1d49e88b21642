// A held snapshot of a list of objects for one walk, kept in the calling thread's scratch buffer.
#pragma once
#include <cstddef>
#include <vector>

class generic_object;

// Each object added is held by a reference (from `hold` on) until the snapshot ends, however the walk ends (a tick
// that throws included), so objects that die or move during the walk stay safe to look at. The storage is the
// calling thread's own buffer, so a walk allocates nothing once the buffer has grown to the largest list the thread
// has walked.
// Snapshots nest (the galaxy without workers ticks its systems inside its own walk): each takes the top of the
// buffer, and entries are reached by index because a nested snapshot may move the buffer.
class ChildSnapshot {
public:
    ChildSnapshot();
    ~ChildSnapshot();
    ChildSnapshot(const ChildSnapshot&) = delete;
    ChildSnapshot& operator=(const ChildSnapshot&) = delete;

    void reserve(std::size_t count);
    // Inline: a system's walk adds every child it does not step itself.
    void add(generic_object* object)
    {
        buffer.push_back(object);
        ++count;
    }
    // Takes the references of everything added: call once all are added, before the walk.
    void hold();
    std::size_t size() const { return count; }
    generic_object* operator[](std::size_t i) const { return buffer[base + i]; }
    // Before ticking entry i: asks for the memory of the entries that follow (see generic_object::prefetchObject).
    void prefetchAfter(std::size_t i) const;

private:
    std::vector<generic_object*>& buffer;
    std::size_t base;
    std::size_t count = 0;
    std::size_t held = 0;
};
