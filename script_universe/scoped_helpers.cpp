// The scoped helper types: their creation per engine, and the release that gives back what a view holds.
#include "script_universe/internal/scoped_helpers.h"

#include <atomic>
#include <type_traits>

#include "foundation/log.h"
#include "foundation/system_lock.h"
#include "script/script_exception.h"
#include "script_universe/internal/universe_registration.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/object_registry.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {

// A view's member as a native that takes the view first; an escaping exception becomes a script exception.
template <auto Member>
struct Forward;
// Takes the member pointer's type apart, so that call has a plain signature with the view as first
// parameter, which asFUNCTION can register.
template <class R, class View, class... Args, R (View::*Member)(Args...)>
struct Forward<Member> {
    static R call(View* view, Args... args)
    {
        // A void result has no fallback value to hand to guardNative, so it needs its own branch.
        // Otherwise R{} is returned after an exception: null, 0 or false.
        if constexpr (std::is_void_v<R>)
            guardNative([&] { (view->*Member)(args...); });
        else
            return guardNative(R{}, [&] { return (view->*Member)(args...); });
    }
};
// Const members have a different pointer type and need their own match. There is no void branch
// here, so a const member must return a value.
template <class R, class View, class... Args, R (View::*Member)(Args...) const>
struct Forward<Member> {
    static R call(const View* view, Args... args)
    {
        return guardNative(R{}, [&] { return (view->*Member)(args...); });
    }
};
// The member must be given with its class, as in SysObjList::getChild, because the macro puts the
// & in front to form the member pointer.
#define QV_VIEW_NATIVE(member) asFUNCTION(Forward<&member>::call)

// Passes true as the view's see-all flag. registerScoped receives this maker for the server engine
// and makeFiltered for the client engine.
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

// For views without a see-all flag; both engines get the same maker.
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

// A free function, since the release behaviour is registered with the object as first argument.
// The view deletes itself in release, so nothing may touch it afterwards.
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
    // A scoped type cannot be kept in a script handle, and the engine calls its release when the
    // variable leaves scope. That ties whatever lock the view holds to the script's block.
    r.type(type, asOBJ_REF | asOBJ_SCOPED);
    // The maker is fixed when the engine is set up, so a script cannot choose between the full and
    // the filtered view.
    r.engine->RegisterObjectBehaviour(type, asBEHAVE_FACTORY, factory, r.server ? serverMake : clientMake,
                                      asCALL_CDECL);
    r.engine->RegisterObjectBehaviour(type, asBEHAVE_RELEASE, "void f()", asFUNCTION(releaseView<View>),
                                      asCALL_CDECL_OBJFIRST);
}

// Shared by all lists in the process, and atomic because lists may be made on several threads.
std::atomic<bool> galaxyListWarned{false};

// The deprecated list shows the galaxy whatever is given: only the handle goes.
void prepareGalaxyList(GalaxySystemList*, objGalaxy* galaxy)
{
    if (galaxy)
        releaseObject(galaxy);
}

} // namespace

void PlanetStructureList::release()
{
    // Without a planet no lock or reference is held, and just the view goes. The unlock comes
    // before the release, as the reference may be the last thing that keeps the planet alive.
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
    // A system's own lock joins the thread's other system views, in UID order.
    if (SystemLockable* system = systemLockOf(object))
        takeViewLock(system, false, this);
    else
        object->lock();
}

// Mirrors the constructor: a system goes back through the view locks, with this holder as the key
// it was taken under, and another object is unlocked directly. The reference goes last, because
// both paths still use the object.
void ObjectLockHolder::release()
{
    if (object) {
        if (SystemLockable* system = systemLockOf(object))
            giveViewLock(system, this);
        else
            object->unlock();
        releaseObject(object);
    }
    delete this;
}

GalaxySystemList::GalaxySystemList()
{
    // exchange returns the former value, so the first list made gets false and logs; later ones
    // get true and stay quiet, even when two are made at once.
    if (!galaxyListWarned.exchange(true))
        logError("GalaxySystemList is deprecated. Use 'uint getSystemCount()' and 'System@ getSystem(uint)' "
                 "instead.\n");
    // The count is taken once, under a lock that ends with this block. Systems added afterwards do
    // not change what this constructor stored.
    if (objGalaxy* galaxy = universeState.currentGalaxy) {
        SystemLockGuard hold(galaxy); // the list grows while scripts read it
        childCount = galaxy->getSystemCount();
    }
}

void registerObjDockedList(const UniverseRegistrar& r)
{
    registerScoped<ObjDockedList>(r, "ObjDockedList", "ObjDockedList@ f()", asFUNCTION(makeEverything<ObjDockedList>),
                                  asFUNCTION(makeFiltered<ObjDockedList>));
    r.methods("ObjDockedList", {
                                   onBoth("void prepare(const Object@)", QV_VIEW_NATIVE(ObjDockedList::prepare)),
                                   onBoth("Object@ getChild(uint)", QV_VIEW_NATIVE(ObjDockedList::getChild)),
                               });
    // Scripts read the field straight from the view through its offset, without a native call;
    // const keeps them from writing it.
    r.engine->RegisterObjectProperty("ObjDockedList", "const uint childCount", asOFFSET(ObjDockedList, childCount));
}

// Adds the type with its factory and release alone; methods and properties are not registered by
// this call.
void registerPlanetStructureList(const UniverseRegistrar& r)
{
    const asSFuncPtr make = asFUNCTION(makePlain<PlanetStructureList>);
    registerScoped<PlanetStructureList>(r, "PlanetStructureList", "PlanetStructureList@ f()", make, make);
}

void registerSystemViews(const UniverseRegistrar& r)
{
    // ObjectLock has no methods: making the variable takes the lock, and leaving its scope gives
    // it back.
    const asSFuncPtr lock = asFUNCTION(makeObjectLock);
    registerScoped<ObjectLockHolder>(r, "ObjectLock", "ObjectLock@ f(Object@)", lock, lock);
    registerScoped<SysObjList>(r, "SysObjList", "SysObjList@ f()", asFUNCTION(makeEverything<SysObjList>),
                               asFUNCTION(makeFiltered<SysObjList>));
    // prepare has to come first: it takes the system's lock and sets childCount. getChild raises a
    // script exception before that, or for an index at or beyond childCount.
    r.methods("SysObjList", {
                                onBoth("void prepare(const System@)", QV_VIEW_NATIVE(SysObjList::prepare)),
                                onBoth("Object@ getChild(uint)", QV_VIEW_NATIVE(SysObjList::getChild)),
                            });
    r.engine->RegisterObjectProperty("SysObjList", "const uint childCount", asOFFSET(SysObjList, childCount));
    registerScoped<SystemStatsView>(r, "SystemStats", "SystemStats@ f()", asFUNCTION(makeEverything<SystemStatsView>),
                                    asFUNCTION(makeFiltered<SystemStatsView>));
    r.methods("SystemStats", {
                                 onBoth("void prepare(const System@)", QV_VIEW_NATIVE(SystemStatsView::prepare)),
                                 onBoth("float getStat(const Empire@, const string &)",
                                        QV_VIEW_NATIVE(SystemStatsView::getStat)),
                             });
    // Lets a script test before it calls getStat, which raises a script exception on a filtered
    // view of a system that is not visible.
    r.engine->RegisterObjectProperty("SystemStats", "const bool visible", asOFFSET(SystemStatsView, visible));
}

void registerGalaxySystemList(const UniverseRegistrar& r)
{
    const asSFuncPtr make = asFUNCTION(makePlain<GalaxySystemList>);
    registerScoped<GalaxySystemList>(r, "GalaxySystemList", "GalaxySystemList@ f()", make, make);
    // prepare is registered as a plain native, not through Forward, because it does nothing with
    // the view and just releases the galaxy handle.
    r.methods("GalaxySystemList", {
                                      onBoth("void prepare(Galaxy@)", asFUNCTION(prepareGalaxyList)),
                                      onBoth("Object@ getChild(uint)", QV_VIEW_NATIVE(GalaxySystemList::getChild)),
                                  });
    r.engine->RegisterObjectProperty("GalaxySystemList", "const uint childCount",
                                     asOFFSET(GalaxySystemList, childCount));
}

void registerSystemTags(const UniverseRegistrar& r)
{
    const asSFuncPtr make = asFUNCTION(makePlain<SystemTags>);
    registerScoped<SystemTags>(r, "SystemTags", "SystemTags@ f()", make, make);
    // After prepare the walk already stands on the first tag, so getTag comes before next. With 3
    // tags next gives true, true, then false. On a system without tags getTag raises a script
    // exception, so getCount should be asked first.
    r.methods("SystemTags", {
                                onBoth("void prepare(System@ sys)", QV_VIEW_NATIVE(SystemTags::prepare)),
                                onBoth("string@ getTag()", QV_VIEW_NATIVE(SystemTags::getTag)),
                                onBoth("uint getCount()", QV_VIEW_NATIVE(SystemTags::getCount)),
                                onBoth("bool next()", QV_VIEW_NATIVE(SystemTags::next)),
                            });
}
