// The UID registry under its reader/writer lock, the UID counters, releasing references and the leak report.
#include "universe/object_registry.h"

#include <atomic>
#include <map>

#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/rwlock.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"

namespace {
struct Registry {
    RWLock lock;
    std::map<unsigned, generic_object*> objects;
};

Registry& registry()
{
    static Registry r;
    return r;
}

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
    if (!debugInfo.load(std::memory_order_relaxed) || currentLogLevel() > 0)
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
    RWLockGuard hold(registry().lock, true);
    registry().objects[uid] = object;
}

void eraseObject(unsigned uid, const generic_object* object)
{
    RWLockGuard hold(registry().lock, true);
    auto it = registry().objects.find(uid);
    if (it != registry().objects.end() && it->second == object)
        registry().objects.erase(it);
}

generic_object* findObjectByID(unsigned uid)
{
    RWLockGuard hold(registry().lock, false);
    auto it = registry().objects.find(uid);
    return it == registry().objects.end() ? nullptr : it->second;
}

generic_object* getObjectByID(unsigned uid)
{
    RWLockGuard hold(registry().lock, false);
    auto it = registry().objects.find(uid);
    if (it == registry().objects.end())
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
    RWLockGuard hold(registry().lock, false);
    const auto& objects = registry().objects;
    if (objects.empty())
        return;
    logPrint("%u objects have not been deleted\n", unsigned(objects.size()));
    for (const auto& [uid, object] : objects)
        logPrint(" %ls (%i refs)%s\n", object->name.c_str(), object->getRefCount(),
                 uid != object->getUID() ? " (mismatched UID!)" : "");
}

void clearObjectRegistry()
{
    RWLockGuard hold(registry().lock, true);
    registry().objects.clear();
}

unsigned registeredObjectCount()
{
    RWLockGuard hold(registry().lock, false);
    return unsigned(registry().objects.size());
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
