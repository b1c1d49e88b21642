// The UID registry in shards under reader/writer locks, the UID counters, releasing references and the leak report.
#include "universe/object_registry.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/rwlock.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"

namespace {
// The registry in shards by UID, each a hash map under its own reader/writer lock: lookups from many threads meet on
// a lock only when they look for UIDs of the same shard, and a lookup costs the same with a hundred objects or a
// hundred thousand. New objects take consecutive UIDs, so the shards fill evenly. Only the leak report needs UID
// order, and sorts.
constexpr unsigned shardCount = 64;

struct alignas(64) Shard {
    RWLock lock;
    std::unordered_map<unsigned, generic_object*> objects;
};

struct Registry {
    Shard shards[shardCount];
};

Registry& registry()
{
    static Registry r;
    return r;
}

Shard& shardOf(unsigned uid) { return registry().shards[uid % shardCount]; }

// One line of the leak report, copied under its shard's lock.
struct LeakLine {
    unsigned uid;
    std::wstring name;
    int refs;
    bool mismatched;
};

std::atomic<unsigned> nextUID{1};
std::atomic<int> highestSeen{1};

// Padded to one width, so that the deletion lines align.
const char* deletionKind(int kind)
{
    switch (kind) {
    case kindPlanet:
        return "Planet";
    case kindStar:
        return "Star  ";
    case kindSystem:
        return "System";
    default:
        return "Object";
    }
}

void traceDeletion(const generic_object* object)
{
    if (!appState.debugInfo.load(std::memory_order_relaxed) || currentLogLevel() > 0)
        return;
    const int kind = object->getKind();
    if (kind == kindGalaxy)
        logPrint("Deleting Galaxy located at 0x%p\n", static_cast<const void*>(object));
    else
        logPrint("Deleting %s '%ls' located at 0x%p\n", deletionKind(kind), object->name.c_str(),
                 static_cast<const void*>(object));
}
} // namespace

void registerObject(unsigned uid, generic_object* object)
{
    Shard& shard = shardOf(uid);
    RWLockGuard hold(shard.lock, true);
    shard.objects[uid] = object;
}

void eraseObject(unsigned uid, const generic_object* object)
{
    Shard& shard = shardOf(uid);
    RWLockGuard hold(shard.lock, true);
    auto it = shard.objects.find(uid);
    if (it != shard.objects.end() && it->second == object)
        shard.objects.erase(it);
}

generic_object* findObjectByID(unsigned uid)
{
    Shard& shard = shardOf(uid);
    RWLockGuard hold(shard.lock, false);
    auto it = shard.objects.find(uid);
    return it == shard.objects.end() ? nullptr : it->second;
}

generic_object* getObjectByID(unsigned uid)
{
    Shard& shard = shardOf(uid);
    RWLockGuard hold(shard.lock, false);
    auto it = shard.objects.find(uid);
    if (it == shard.objects.end())
        return nullptr;
    it->second->addRef();
    return it->second;
}

bool releaseObject(generic_object* object)
{
    if (object->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    traceDeletion(object);
    object->deleteObject();
    return true;
}

void killObjectByID(unsigned uid, bool silent)
{
    // The reference is taken inside the registry's hold: taken after it, the object could die in between.
    generic_object* object = getObjectByID(uid);
    if (!object)
        return;
    {
        // `kill` leaves the parent: the guard gives back the system it took, not the object's lock at the end.
        ObjectLockGuard hold(*object);
        object->kill(silent);
    }
    releaseObject(object);
}

void reportLeakedObjects()
{
    // Copied shard by shard (a thread may hold only a few reader/writer locks at once), then printed in UID order.
    std::vector<LeakLine> lines;
    for (Shard& shard : registry().shards) {
        RWLockGuard hold(shard.lock, false);
        for (const auto& [uid, object] : shard.objects)
            lines.push_back({uid, object->name, object->getRefCount(), uid != object->getUID()});
    }
    if (lines.empty())
        return;
    std::sort(lines.begin(), lines.end(), [](const LeakLine& a, const LeakLine& b) { return a.uid < b.uid; });
    logPrint("%u objects have not been deleted\n", unsigned(lines.size()));
    for (const LeakLine& line : lines)
        logPrint(" %ls (%i refs)%s\n", line.name.c_str(), line.refs, line.mismatched ? " (mismatched UID!)" : "");
}

void clearObjectRegistry()
{
    for (Shard& shard : registry().shards) {
        RWLockGuard hold(shard.lock, true);
        shard.objects.clear();
    }
}

unsigned registeredObjectCount()
{
    unsigned count = 0;
    for (Shard& shard : registry().shards) {
        RWLockGuard hold(shard.lock, false);
        count += unsigned(shard.objects.size());
    }
    return count;
}

unsigned takeNextUID() { return nextUID.fetch_add(1, std::memory_order_relaxed); }
unsigned peekNextUID() { return nextUID.load(std::memory_order_relaxed); }
void setNextUID(unsigned uid) { nextUID.store(uid, std::memory_order_relaxed); }
int highestUIDSeen() { return highestSeen.load(std::memory_order_relaxed); }

void noteUIDSeen(unsigned uid)
{
    const int candidate = int(uid + 1);
    int seen = highestSeen.load(std::memory_order_relaxed);
    while (candidate > seen && !highestSeen.compare_exchange_weak(seen, candidate))
    {
    }
}

void resetHighestUIDSeen() { highestSeen.store(1, std::memory_order_relaxed); }
