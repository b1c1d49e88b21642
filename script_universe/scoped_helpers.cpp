// The scoped helper types: their creation per engine, and the release that gives back what a view holds.
#include "script_universe/internal/scoped_helpers.h"

#include <atomic>

#include "foundation/log.h"
#include "script/script_exception.h"
#include "script_universe/internal/universe_registration.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/object_registry.h"

using namespace AngelScript;

namespace {

void unlockObject(generic_object* object)
{
    if (SystemLockable* system = systemLockOf(object))
        unlockSystem(system);
    else
        object->unlock();
}

template <class View>
View* makeEverything()
{
    return guardNative<View*>(nullptr, [] { return new View(true); });
}

template <class View>
View* makeFiltered()
{
    return guardNative<View*>(nullptr, [] { return new View(false); });
}

template <class View>
View* makePlain()
{
    return guardNative<View*>(nullptr, [] { return new View(); });
}

// The holder keeps the reference the script passed; when it cannot be made, the reference goes at once.
ObjectLockHolder* makeObjectLock(generic_object* object)
{
    auto* holder = guardNative<ObjectLockHolder*>(nullptr, [&] { return new ObjectLockHolder(object); });
    if (!holder && object)
        releaseObject(object);
    return holder;
}

template <class View>
void releaseView(View* view)
{
    view->release();
}

// A scoped type: its factory (one native per engine where the views differ) and its release.
template <class View>
void registerScoped(const UniverseRegistrar& r, const char* type, const char* factory, asSFuncPtr serverMake,
                    asSFuncPtr clientMake)
{
    r.type(type, asOBJ_REF | asOBJ_SCOPED);
    r.engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, factory, r.server ? serverMake : clientMake,
                                      asCALL_CDECL);
    r.engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseView<View>),
                                      asCALL_CDECL_OBJFIRST);
}

std::atomic<bool> galaxyListWarned{false};

} // namespace

void SysObjList::release()
{
    if (system)
        unlockSystem(system);
    delete this;
}

void SystemStatsView::release()
{
    if (system)
        unlockSystem(system);
    delete this;
}

void SystemTags::release()
{
    if (system)
        unlockSystem(system);
    delete this;
}

void ObjDockedList::release()
{
    if (object) {
        object->unlock();
        releaseObject(object);
    }
    delete this;
}

void PlanetStructureList::release()
{
    if (planet) {
        planet->unlock();
        releaseObject(planet);
    }
    delete this;
}

// Keeps the reference the script passed.
ObjectLockHolder::ObjectLockHolder(generic_object* lockedObject) : object(lockedObject)
{
    if (!object)
        return;
    if (SystemLockable* system = systemLockOf(object))
        lockSystem(system, false);
    else
        object->lock();
}

void ObjectLockHolder::release()
{
    if (object) {
        unlockObject(object);
        releaseObject(object);
    }
    delete this;
}

GalaxySystemList::GalaxySystemList()
{
    if (!galaxyListWarned.exchange(true))
        logError("GalaxySystemList is deprecated. Use 'uint getSystemCount()' and 'System@ getSystem(uint)' "
                 "instead.\n");
    if (currentGalaxy)
        childCount = currentGalaxy->getSystemCount();
}

void registerObjDockedList(const UniverseRegistrar& r)
{
    registerScoped<ObjDockedList>(r, "ObjDockedList", "ObjDockedList@ f()", asFUNCTION(makeEverything<ObjDockedList>),
                                  asFUNCTION(makeFiltered<ObjDockedList>));
}

void registerPlanetStructureList(const UniverseRegistrar& r)
{
    const asSFuncPtr make = asFUNCTION(makePlain<PlanetStructureList>);
    registerScoped<PlanetStructureList>(r, "PlanetStructureList", "PlanetStructureList@ f()", make, make);
}

void registerSystemViews(const UniverseRegistrar& r)
{
    const asSFuncPtr lock = asFUNCTION(makeObjectLock);
    registerScoped<ObjectLockHolder>(r, "ObjectLock", "ObjectLock@ f(Object@)", lock, lock);
    registerScoped<SysObjList>(r, "SysObjList", "SysObjList@ f()", asFUNCTION(makeEverything<SysObjList>),
                               asFUNCTION(makeFiltered<SysObjList>));
    registerScoped<SystemStatsView>(r, "SystemStats", "SystemStats@ f()", asFUNCTION(makeEverything<SystemStatsView>),
                                    asFUNCTION(makeFiltered<SystemStatsView>));
}

void registerGalaxySystemList(const UniverseRegistrar& r)
{
    const asSFuncPtr make = asFUNCTION(makePlain<GalaxySystemList>);
    registerScoped<GalaxySystemList>(r, "GalaxySystemList", "GalaxySystemList@ f()", make, make);
}

void registerSystemTags(const UniverseRegistrar& r)
{
    const asSFuncPtr make = asFUNCTION(makePlain<SystemTags>);
    registerScoped<SystemTags>(r, "SystemTags", "SystemTags@ f()", make, make);
}
