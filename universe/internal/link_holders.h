// How an object records the link slots that point at it: the holder's address with the slot number in its low bits.
#pragma once
#include <cstdint>

class generic_object;

// Objects are aligned to at least 8 bytes, so the two low bits of the address are free for the slot (0..2).
inline std::uintptr_t linkHolderKey(const generic_object* holder, int slot)
{
    return reinterpret_cast<std::uintptr_t>(holder) | std::uintptr_t(slot);
}
inline generic_object* linkHolderOf(std::uintptr_t key)
{
    return reinterpret_cast<generic_object*>(key & ~std::uintptr_t(3));
}
inline int linkSlotOf(std::uintptr_t key) { return int(key & 3); }
