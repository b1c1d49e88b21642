// The object lock: the system lock of the object's parent system (in deep space, of its cell), or of its carrier's,
// retried when it moves.
#include <atomic>

#include "foundation/foundation_state.h"
#include "universe/deep_space.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/solar_system.h"

namespace {
// Parent and container are written only under the lock this protocol takes; the re-check after waiting reads
// them without it, so it reads through an atomic view.
generic_object* peek(generic_object* const& member)
{
    return std::atomic_ref<generic_object* const>(member).load(std::memory_order_acquire);
}
} // namespace

SystemLockable* systemLockOf(generic_object* object)
{
    if (!object)
        return nullptr;
    const int kind = object->getKind();
    return kind == kindSystem || kind == kindGalaxy ? static_cast<solarSystem*>(object) : nullptr;
}

namespace {
// The lock of an object whose parent is `at`: the parent system's, or in deep space the object's cell.
SystemLockable* lockUnder(const generic_object& object, generic_object* at)
{
    SystemLockable* system = systemLockOf(at);
    if (system && at->getKind() == kindGalaxy && object.getKind() != kindSystem)
        if (DeepSpaceCell* cell = object.getDeepSpaceCell())
            return cell;
    return system;
}
} // namespace

void generic_object::lock()
{
    if (foundationState.singleThreaded)
        return;
    for (;;) {
        if (generic_object* carrier = peek(container)) {
            carrier->lock();
            if (peek(container) == carrier)
                return;
            carrier->unlock();
            continue;
        }
        generic_object* at = peek(parent);
        SystemLockable* system = lockUnder(*this, at);
        if (!system)
            return;
        lockSystem(system, false);
        if (peek(parent) == at && !peek(container) && lockUnder(*this, at) == system)
            return;
        unlockSystem(system);
    }
}

bool generic_object::tryLock()
{
    if (foundationState.singleThreaded)
        return true;
    for (;;) {
        if (generic_object* carrier = peek(container)) {
            if (!carrier->tryLock())
                return false;
            if (peek(container) == carrier)
                return true;
            carrier->unlock();
            continue;
        }
        generic_object* at = peek(parent);
        SystemLockable* system = lockUnder(*this, at);
        if (!system)
            return true;
        if (!tryLockSystem(system))
            return false;
        if (peek(parent) == at && !peek(container) && lockUnder(*this, at) == system)
            return true;
        unlockSystem(system);
    }
}

ObjectLockGuard::ObjectLockGuard(generic_object& locked) : object(locked)
{
    object.lock();
    // What lock() took when the object lies in no carrier: its parent's system, in deep space its cell (none when
    // the parent is no system). Never the galaxy's own lock for an object in deep space: that one was not taken,
    // and giving it back would leave the cell locked for ever and free the galaxy under whoever holds it. Holding
    // the lock keeps parent, carrier and cell as lock() found them, so this names the very lock it took.
    system = object.getContainer() ? nullptr : lockUnder(object, object.getParent());
}

ObjectLockGuard::~ObjectLockGuard()
{
    if (system)
        unlockSystem(system);
    else if (object.getContainer())
        object.unlock();
}

void generic_object::unlock()
{
    if (foundationState.singleThreaded)
        return;
    if (container)
        container->unlock();
    else
        unlockSystem(lockUnder(*this, parent));
}
