// The "Damage" state of a ship or planet as another processing thread's tick reads it (a weapon's weighing of its
// target): a copy the object's own thread publishes at the end of each tick, so that no other thread looks into the
// state list that thread may be changing.
#pragma once
#include <atomic>

#include "universe/object_state.h"

class generic_object;

class ShownDamage {
public:
    // The owning thread, after its tick: the object's state (found once: a state keeps its address for the object's
    // life; looked for again only after a state was added). Nothing while the object has no such state.
    void publish(generic_object& object);
    void publish(const State* damage)
    {
        if (!damage)
            return;
        val.store(damage->val, std::memory_order_relaxed);
        max.store(damage->max, std::memory_order_relaxed);
        present.store(true, std::memory_order_release);
    }
    // Any thread. False before the first publication.
    bool read(float& value, float& maximum) const
    {
        if (!present.load(std::memory_order_acquire))
            return false;
        value = val.load(std::memory_order_relaxed);
        maximum = max.load(std::memory_order_relaxed);
        return true;
    }

private:
    const State* record = nullptr; // the owning thread's
    unsigned char searchedAt = 255; // the object's state change counter at the last search that found nothing
    std::atomic<float> val{0}, max{0};
    std::atomic<bool> present{false};
};
