// The hand-over of timed effects between processing threads: fixed slots in shards by target UID, each shard a
// first-in first-out list under a small lock of its own (a leaf: nothing else is taken while it is held, and no
// reference is dropped under it).
#include "universe/pending_hits.h"

#include <array>
#include <mutex>

#include "universe/generic_object.h"
#include "universe/object_registry.h"

namespace {

struct PendingHit {
    EffectValue effect;
    float duration = 0, delay = 0;
    generic_object* target = nullptr; // a reference
    generic_object* source = nullptr; // a reference, or null
    SysRef* sourceSub = nullptr;
    SysRef* targetSub = nullptr;
    TimedEffectFlag flag = TEF_None;
    PendingHit* next = nullptr;
};

constexpr unsigned shardCount = 64;
constexpr unsigned slotsPerShard = 64;

struct Shard {
    Shard()
    {
        for (unsigned i = 0; i + 1 < slotsPerShard; ++i)
            slots[i].next = &slots[i + 1];
        unused = &slots[0];
    }

    std::mutex lock;
    PendingHit* head = nullptr; // oldest first
    PendingHit* tail = nullptr;
    PendingHit* unused = nullptr;
    unsigned waiting = 0;
    std::array<PendingHit, slotsPerShard> slots;
};

std::array<Shard, shardCount>& shards()
{
    static std::array<Shard, shardCount> all;
    return all;
}

Shard& shardOf(const generic_object& target) { return shards()[target.getUID() % shardCount]; }

// Unlinks the hand-overs to `target` (every one with null), oldest first. Under the shard's lock.
PendingHit* takeFrom(Shard& shard, const generic_object* target)
{
    PendingHit* taken = nullptr;
    PendingHit** takenEnd = &taken;
    PendingHit* kept = nullptr;
    PendingHit** keptEnd = &kept;
    PendingHit* last = nullptr;
    for (PendingHit* hit = shard.head; hit;) {
        PendingHit* next = hit->next;
        hit->next = nullptr;
        if (!target || hit->target == target) {
            *takenEnd = hit;
            takenEnd = &hit->next;
            --shard.waiting;
        } else {
            *keptEnd = hit;
            keptEnd = &hit->next;
            last = hit;
        }
        hit = next;
    }
    shard.head = kept;
    shard.tail = last;
    return taken;
}

// Adds (when `apply`) or drops each hit of the chain, then gives the slots back.
void finish(Shard& shard, PendingHit* chain, bool apply)
{
    for (PendingHit* hit = chain; hit; hit = hit->next) {
        if (apply && hit->target->isValid())
            hit->target->addTimedEffect(hit->effect, hit->duration, hit->delay, hit->source, hit->sourceSub,
                                        hit->targetSub, hit->flag);
        if (hit->source)
            releaseObject(hit->source);
        releaseObject(hit->target);
        hit->source = hit->target = nullptr;
    }
    if (!chain)
        return;
    PendingHit* end = chain;
    while (end->next)
        end = end->next;
    std::lock_guard<std::mutex> hold(shard.lock);
    end->next = shard.unused;
    shard.unused = chain;
}

void takeAll(bool apply)
{
    for (Shard& shard : shards()) {
        PendingHit* chain;
        {
            std::lock_guard<std::mutex> hold(shard.lock);
            chain = takeFrom(shard, nullptr);
        }
        finish(shard, chain, apply);
    }
}

// Takes what waits for the target out of its share and applies it (or drops it). The flag is cleared first: a
// hand-over made meanwhile sets it again for the next tick.
void settlePendingHits(generic_object& target, bool apply)
{
    target.setFlag(objPendingHits, false);
    Shard& shard = shardOf(target);
    PendingHit* chain;
    {
        std::lock_guard<std::mutex> hold(shard.lock);
        chain = takeFrom(shard, &target);
    }
    finish(shard, chain, apply);
}

} // namespace

bool addTimedEffectFromTick(generic_object& target, const EffectValue& effect, float duration, float delay,
                            generic_object* source, SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag)
{
    if (target.tickedByThisThread())
        return target.addTimedEffect(effect, duration, delay, source, sourceSub, targetSub, flag);
    Shard& shard = shardOf(target);
    {
        std::lock_guard<std::mutex> hold(shard.lock);
        // The target's death drops its hand-overs under this lock after it cleared objValid: one seen valid here
        // is dropped or added later, one seen dead takes nothing.
        if (!target.isValid())
            return false;
        if (PendingHit* hit = shard.unused) {
            shard.unused = hit->next;
            target.addRef();
            if (source)
                source->addRef();
            *hit = {effect, duration, delay, &target, source, sourceSub, targetSub, flag, nullptr};
            (shard.tail ? shard.tail->next : shard.head) = hit;
            shard.tail = hit;
            ++shard.waiting;
            target.setFlag(objPendingHits, true);
            return true;
        }
    }
    // Every slot of the share is taken: under the target's own lock, as any other thread would change it, after
    // what waits for it already.
    target.lock();
    applyPendingHits(target);
    const bool taken =
        target.isValid() && target.addTimedEffect(effect, duration, delay, source, sourceSub, targetSub, flag);
    target.unlock();
    return taken;
}

void applyPendingHits(generic_object& target) { settlePendingHits(target, true); }

void dropPendingHits(generic_object& target) { settlePendingHits(target, false); }

void applyAllPendingHits() { takeAll(true); }

void dropAllPendingHits() { takeAll(false); }

unsigned handedOverHitCount()
{
    unsigned count = 0;
    for (Shard& shard : shards()) {
        std::lock_guard<std::mutex> hold(shard.lock);
        count += shard.waiting;
    }
    return count;
}
