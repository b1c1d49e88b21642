// The hand-over of timed effects (and effect calls) between processing threads: fixed slots in shards by target UID,
// each shard a first-in first-out list under a small lock of its own (a leaf: nothing else is taken while it is held,
// and no reference is dropped under it).
#include "universe/pending_hits.h"

#include <array>
#include <mutex>

#include "foundation/thread_data.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"

namespace {

// A timed effect for `target`, or (with `call` set) a call made on `target` with `source` as the other object and
// `duration` as the step time.
struct PendingHit {
    EffectValue effect;
    float duration = 0, delay = 0;
    generic_object* target = nullptr; // a reference
    generic_object* source = nullptr; // a reference, or null
    SysRef* sourceSub = nullptr;
    SysRef* targetSub = nullptr;
    TimedEffectFlag flag = TEF_None;
    HandedOverCall call = nullptr;
    const void* context = nullptr;
    PendingHit* next = nullptr;
};

// What a slot holds makes its change to the target (which the calling thread may change). False when a timed
// effect did not take.
bool settle(const PendingHit& hit)
{
    if (!hit.call)
        return hit.target->addTimedEffect(hit.effect, hit.duration, hit.delay, hit.source, hit.sourceSub,
                                          hit.targetSub, hit.flag);
    hit.call(hit.context, *hit.target, hit.source, hit.effect, hit.duration, hit.sourceSub, hit.targetSub);
    return true;
}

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
            settle(*hit);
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

// Hands the change over to the target's thread; without a free slot, makes it under the target's own lock (as any
// other thread would change it), after what waits for it already. False when the target was dead, or the change
// made at once did not take.
bool handOver(const PendingHit& change)
{
    generic_object& target = *change.target;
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
            if (change.source)
                change.source->addRef();
            *hit = change;
            hit->next = nullptr;
            (shard.tail ? shard.tail->next : shard.head) = hit;
            shard.tail = hit;
            ++shard.waiting;
            target.setFlag(objPendingHits, true);
            return true;
        }
    }
    target.lock();
    applyPendingHits(target);
    const bool taken = target.isValid() && settle(change);
    target.unlock();
    return taken;
}

} // namespace

bool addTimedEffectFromTick(generic_object& target, const EffectValue& effect, float duration, float delay,
                            generic_object* source, SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag)
{
    if (target.tickedByThisThread())
        return target.addTimedEffect(effect, duration, delay, source, sourceSub, targetSub, flag);
    return handOver({effect, duration, delay, &target, source, sourceSub, targetSub, flag, nullptr, nullptr, nullptr});
}

bool addTimedEffectFromScript(generic_object& target, const EffectValue& effect, float duration, float delay,
                              generic_object* source, SysRef* sourceSub, SysRef* targetSub, TimedEffectFlag flag)
{
    if (threadData().homeSystem && target.getKind() != kindGalaxy && !target.tickedByThisThread())
        return handOver(
            {effect, duration, delay, &target, source, sourceSub, targetSub, flag, nullptr, nullptr, nullptr});
    target.lock();
    const bool taken = target.addTimedEffect(effect, duration, delay, source, sourceSub, targetSub, flag);
    target.unlock();
    return taken;
}

void callFromTick(generic_object& on, HandedOverCall call, const void* context, const EffectValue& effect, float time,
                  generic_object* other, SysRef* sourceSub, SysRef* targetSub)
{
    if (on.tickedByThisThread())
        call(context, on, other, effect, time, sourceSub, targetSub);
    else
        handOver({effect, time, 0, &on, other, sourceSub, targetSub, TEF_None, call, context, nullptr});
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
