// Copies of another object's records that a script on a processing thread reads: taken under that object's lock
// and kept by the calling thread, so that the script reads values no other thread writes.
#pragma once
#include <array>
#include <cstddef>
#include <functional>

// A fixed ring of copies per thread (use it as a thread-local): a copy stays as taken until `Count` later copies of
// the same kind on the same thread. Nothing is allocated; each slot remembers the record it was taken from.
template <class Record, std::size_t Count>
class RecordCopies {
public:
    // The next slot, filled by `copy(slot)`, which the caller makes under the owner's lock.
    template <class Copy>
    Record* take(const Record* original, Copy&& copy)
    {
        const std::size_t at = next;
        next = (next + 1) % Count;
        copy(slots[at]);
        originals[at] = original;
        return &slots[at];
    }
    // The record a copy was taken from; null when `record` is not one of this ring's copies.
    const Record* originalOf(const Record* record) const
    {
        const std::less<const Record*> before;
        if (before(record, slots.data()) || !before(record, slots.data() + Count))
            return nullptr;
        return originals[std::size_t(record - slots.data())];
    }

private:
    std::array<Record, Count> slots{};
    std::array<const Record*, Count> originals{};
    std::size_t next = 0;
};
