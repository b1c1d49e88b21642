// The scoped list of the objects docked in an object, and the deprecated list of the galaxy's systems.
#include "script_universe/internal/scoped_helpers.h"

#include "foundation/system_lock.h"
#include "script/script_exception.h"
#include "script_universe/internal/object_natives.h"
#include "universe/galaxy.h"
#include "universe/universe_state.h"

// The handle is the native's; the list keeps a reference of its own for what it shows.
void ObjDockedList::prepare(generic_object* shown)
{
    ScriptHandle given(shown);
    if (shown == object)
        return;
    generic_object* old = object;
    if (old)
        old->unlock();
    object = shown;
    childCount = 0;
    counted = false;
    if (shown) {
        shown->lock();
        shown->addRef();
        // The client sees inside its own visible objects only.
        counted = seeAll || (isVisibleToActiveEmpire(shown) && isOwnObject(shown));
        if (counted)
            childCount = unsigned(shown->getDockedObjects().size());
    }
    if (old)
        releaseObject(old);
}

// The docked count is read again: the object's own natives may undock under the lock this list holds.
generic_object* ObjDockedList::getChild(unsigned index)
{
    if (!object) {
        setScriptException("ObjDockedList needs prepared before being used");
        return nullptr;
    }
    if (counted)
        childCount = unsigned(object->getDockedObjects().size());
    if (index >= childCount)
        return nullptr;
    generic_object* child = object->getDockedObjects()[index].object;
    child->addRef();
    return child;
}

void ObjDockedList::release()
{
    if (object) {
        object->unlock();
        releaseObject(object);
    }
    delete this;
}

// The galaxy's list grows while scripts read it: read under the galaxy's lock.
solarSystem* GalaxySystemList::getChild(unsigned index) const
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    solarSystem* system = nullptr;
    if (galaxy) {
        SystemLockGuard hold(galaxy);
        system = galaxy->getSystem(index);
        if (system)
            system->addRef();
    }
    if (!system)
        setScriptException("Out-of-bounds index when getting galaxy child");
    return system;
}
