// What the computer player asks of the galaxy: the nearest free planet it knows of to settle, the nearest planet
// or ship of an empire it is at war with, and the most built-up enemy planet. Server engine only.
#include <limits>
#include <optional>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "foundation/system_lock.h"
#include "script/script_exception.h"
#include "script_universe/internal/object_api.h"
#include "script_universe/internal/object_natives.h"
#include "universe/galaxy.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/solar_system.h"
#include "universe/universe_state.h"

using namespace AngelScript;

namespace {

bool knows(const empire* e, const solarSystem* system)
{
    return e->seesAll() || system->hasExplored(e) || system->isSystemVisibleTo(e);
}

bool isFreePlanet(const generic_object* object, const empire* settler)
{
    if (object->getKind() != kindPlanet || !object->isValid())
        return false;
    const empire* owner = object->getOwner();
    return (!owner || !owner->isValid()) && !settler->isClaimed(object);
}

bool ownedByEnemy(const generic_object* object, const empire* e)
{
    const empire* owner = object->getOwner();
    return object->isValid() && owner && owner->isValid() && owner != e && e->isEnemy(owner);
}

bool isEnemyPlanet(const generic_object* object, const empire* e)
{
    return object->getKind() == kindPlanet && ownedByEnemy(object, e);
}

// Armed ships by their design's role, as the script's isMilitary tells them; any ship when `armedOnly` is false.
bool isEnemyShip(const generic_object* object, const empire* e, bool armedOnly)
{
    if (object->getKind() != kindHulled || !ownedByEnemy(object, e))
        return false;
    const hull_list* design = static_cast<const objHulled*>(object)->getHull();
    return !armedOnly || (design && design->roleCode > 4);
}

// What a search keeps of the best object so far; it holds a reference to it.
struct BestSoFar {
    generic_object* object = nullptr;
    double rank = 0;
    float distance = 0;
};

// The children of one system that `rank` wants, under the system's lock (the caller's), against the best so far.
template <class Rank>
void rankChildren(const solarSystem& system, int kind, const irr::core::vector3df& at, float limit, Rank& rank,
                  BestSoFar& best)
{
    for (generic_object* child : system.getChildren()) {
        if (child->getKind() != kind)
            continue;
        const float distance = float(child->getPosition().getDistanceFromSQ(at));
        if (distance >= limit)
            continue;
        const std::optional<double> ranked = rank(child);
        if (!ranked ||
            (best.object && (*ranked < best.rank || (*ranked == best.rank && distance >= best.distance))))
            continue;
        if (best.object)
            releaseObject(best.object);
        child->addRef();
        best = {child, *ranked, distance};
    }
}

// Gives back a system lock the search took, however the scope is left (a rank may throw).
struct HeldSystem {
    explicit HeldSystem(SystemLockable* taken) : system(taken) {}
    HeldSystem(const HeldSystem&) = delete;
    HeldSystem& operator=(const HeldSystem&) = delete;
    ~HeldSystem() { unlockSystem(system); }
    SystemLockable* system;
};

// Systems whose lock was busy when the search came to them, read after the others (a fixed number: no
// allocation per search; beyond it the search waits for the lock at once).
constexpr unsigned deferLimit = 64;

// The object of `kind` within `range` of `from` in the systems `e` knows that `rank` puts first, with a reference
// for the caller; null when there is none. `rank` gives nothing for an unwanted object (it wants only objects of
// `kind`: the kind is tested first, as the ships in a system far outnumber its planets); a higher rank wins, and the
// nearer of equal ranks. One system lock at a time, so that no processing thread changes a system's children while
// they are read. A system that a processing thread is ticking is read after the others, by when its tick has
// mostly ended: the caller (the computer player, on the main thread) seldom waits for a lock.
template <class Rank>
generic_object* bestKnown(generic_object* from, const empire* e, int kind, float range, Rank rank)
{
    if (!from || !e || !universeState.currentGalaxy)
        return nullptr;
    irr::core::vector3df at;
    {
        // The empire AI asks on the main thread, while `from`'s processing thread may be moving it.
        HeldObjectLock hold(from);
        at = from->getPosition();
    }
    const float limit = range > 0 ? range * range : std::numeric_limits<float>::max();
    BestSoFar best{nullptr, 0, limit};
    unsigned deferred[deferLimit];
    unsigned deferredCount = 0;
    for (unsigned i = 0, n = universeState.currentGalaxy->getSystemCount(); i < n; ++i) {
        solarSystem* system = universeState.currentGalaxy->getSystem(i);
        if (!system || !knows(e, system))
            continue;
        // The system's own lock guards its children (the system object's lock would be the galaxy's).
        if (tryLockSystem(system)) {
            HeldSystem hold(system);
            rankChildren(*system, kind, at, limit, rank, best);
        } else if (deferredCount < deferLimit) {
            deferred[deferredCount++] = i;
        } else {
            SystemLockGuard hold(system);
            rankChildren(*system, kind, at, limit, rank, best);
        }
    }
    for (unsigned d = 0; d < deferredCount; ++d) {
        solarSystem* system = universeState.currentGalaxy->getSystem(deferred[d]);
        if (!system)
            continue;
        SystemLockGuard hold(system);
        rankChildren(*system, kind, at, limit, rank, best);
    }
    return best.object;
}

// The nearest object that passes `wanted`.
template <class Wanted>
generic_object* nearestKnown(generic_object* from, const empire* e, int kind, float range, Wanted wanted)
{
    return bestKnown(from, e, kind, range, [&wanted](const generic_object* o) {
        return wanted(o) ? std::optional<double>(0) : std::nullopt;
    });
}

generic_object* nearestFreePlanet(generic_object* from, const empire* settler, float range)
{
    return guardNative<generic_object*>(nullptr, [&] {
        return nearestKnown(from, settler, kindPlanet, range,
                            [settler](const generic_object* o) { return isFreePlanet(o, settler); });
    });
}

generic_object* nearestEnemyPlanet(generic_object* from, const empire* e, float range)
{
    return guardNative<generic_object*>(nullptr, [&] {
        return nearestKnown(from, e, kindPlanet, range,
                            [e](const generic_object* o) { return isEnemyPlanet(o, e); });
    });
}

generic_object* nearestEnemyShip(generic_object* from, const empire* e, float range, bool armedOnly)
{
    return guardNative<generic_object*>(nullptr, [&] {
        return nearestKnown(from, e, kindHulled, range,
                            [e, armedOnly](const generic_object* o) { return isEnemyShip(o, e, armedOnly); });
    });
}

// The enemy planet with the most structures: where an enemy builds its ships and keeps its defences.
generic_object* strongestEnemyPlanet(generic_object* from, const empire* e)
{
    return guardNative<generic_object*>(nullptr, [&] {
        return bestKnown(from, e, kindPlanet, 0, [e](const generic_object* o) {
            return isEnemyPlanet(o, e)
                ? std::optional<double>(static_cast<const objHabitation*>(o)->getStructureTotal())
                : std::nullopt;
        });
    });
}

} // namespace

void registerAiTargets(const UniverseRegistrar& r)
{
    r.functions({serverOnly("Object@ nearestFreePlanet(Object@+, const Empire@, float)", asFUNCTION(nearestFreePlanet)),
                 serverOnly("Object@ nearestEnemyPlanet(Object@+, const Empire@, float)", asFUNCTION(nearestEnemyPlanet)),
                 serverOnly("Object@ nearestEnemyShip(Object@+, const Empire@, float, bool)",
                            asFUNCTION(nearestEnemyShip)),
                 serverOnly("Object@ strongestEnemyPlanet(Object@+, const Empire@)", asFUNCTION(strongestEnemyPlanet))});
}
