// The key actions that give orders to the selection and pick fleets. Main thread; each object is changed under its
// own lock, fleets are walked under the empire's fleet lock.
#include "controls/internal/key_unit_actions.h"

#include <algorithm>
#include <memory>

#include "controls/internal/explore_targets.h"
#include "controls/key_bindings.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/rwlock.h"
#include "orders/fleet_ai.h"
#include "orders/form_new_fleet.h"
#include "orders/kinds/colonize_order.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/object_ai.h"
#include "orders/order_selection.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "universe/galaxy.h"
#include "universe/generic_object.h"
#include "universe/hulled.h"
#include "universe/object_flags.h"
#include "universe/object_lock_guard.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"
#include "universe/universe_state.h"

namespace {

// The actions below test this first and return false on a release, so one key stroke gives its
// order once.
bool pressed(uint8_t flags) { return flags & KF_Pressed; }

// The selected objects, each held until the list goes.
class HeldSelection {
public:
    HeldSelection()
    {
        orderSelection->forEachSelected([this](generic_object* object) {
            if (object) {
                // The reference keeps the object alive after the walk over the selection has
                // ended, so that unitExplore can come back to it by index.
                object->addRef();
                objects.push_back(object);
            }
        });
    }
    ~HeldSelection()
    {
        for (generic_object* object : objects)
            releaseObject(object);
    }
    // A copy would release the same references twice.
    HeldSelection(const HeldSelection&) = delete;
    HeldSelection& operator=(const HeldSelection&) = delete;

    std::vector<generic_object*> objects;
};

// Each selected object of the active empire that has a handler, under its lock.
template <class Act>
void forEachOwnUnit(Act&& act)
{
    // Without an active empire nothing is done. The test also keeps unowned objects out, whose
    // null owner would otherwise equal a null empire.
    const empire* active = getActiveEmpire();
    if (!active)
        return;
    orderSelection->forEachSelected([&](generic_object* object) {
        if (!object || object->getOwner() != active)
            return;
        // The handler is fetched under the lock and used before the lock goes, so act must not
        // keep the reference it is given.
        ObjectLockGuard hold(*object);
        if (ObjectAI* ai = object->getAI())
            act(object, *ai);
    });
}

// The fleet whose commander is nearest the camera, held (drop it), with its commander held (release it).
FleetAI* nearestFleet(generic_object*& commander)
{
    // Set to null first, so the caller has a defined value on each path that returns no fleet.
    commander = nullptr;
    empire* active = getActiveEmpire();
    if (!active)
        return nullptr;
    FleetAI* best = nullptr;
    float bestDistance = 1e35f;
    // Taken with false because the walk just reads the fleets; joinNearestFleet passes true where
    // it changes their members.
    RWLockGuard hold(active->memberLock(lockFleets), false);
    for (unsigned i = 0, n = active->getFleetCount(); i < n; ++i) {
        FleetAI* fleet = active->getFleet(i);
        generic_object* leader = fleet ? fleet->getCommander() : nullptr;
        if (!leader)
            continue;
        // Squared distances order the fleets just as real ones would and save the square root. On
        // a tie the earlier fleet stays, as the comparison is strict.
        const float distance = leader->getPosition().getDistanceFromSQ(renderState.orbitCamera.position);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = fleet;
            commander = leader;
        }
    }
    // Both references must be taken while the fleet lock is still held; after it, the fleet could
    // be dissolved before the caller uses it.
    if (best) {
        best->grab();
        commander->addRef();
    }
    return best;
}

} // namespace

// Sends the selected ships out to explore. Each system gets a weight from the empire's presence
// there and its distance from the first selected object, the best ones are picked for the number
// of objects, and each eligible ship is given one of them.
bool unitExplore(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    empire* active = getActiveEmpire();
    objGalaxy* galaxy = universeState.currentGalaxy;
    HeldSelection selection;
    if (!active || !galaxy || selection.objects.empty())
        return false;
    const irr::core::vector3df origin = selection.objects.front()->getPosition();

    std::vector<ExploreCandidate> systems;
    for (unsigned i = 0, n = galaxy->countSystemsShared(); i < n; ++i) {
        solarSystem* system = galaxy->grabSystemShared(i);
        if (!system)
            continue;
        // Stays 0 when the system has no stats table or no entry for this empire.
        float presence = 0;
        {
            // The system's lock covers just the stats lookup and is gone before any ship is locked
            // further down.
            ObjectLockGuard hold(*system);
            if (StatsTable* stats = system->getStats())
                if (Stats* entry = stats->find(active))
                    presence = entry->peek(L"prs");
        }
        systems.push_back({system, exploreWeight(presence, system->getPosition().getDistanceFromSQ(origin))});
    }
    const std::vector<ExploreCandidate> best = bestExploreTargets(systems, unsigned(selection.objects.size()));

    // Kept parallel to selection.objects, with a false for an unsuitable object instead of leaving
    // it out, because the targets are matched to ships by the same index.
    std::vector<bool> eligible;
    for (generic_object* object : selection.objects)
        eligible.push_back(object->getOwner() == active && object->getKind() == kindHulled && object->getAI());
    const std::vector<int> targets = assignExploreTargets(eligible, best);
    for (size_t i = 0; i < targets.size(); ++i) {
        // A negative entry means no system for this object; other entries are indices into best.
        if (targets[i] < 0)
            continue;
        generic_object* ship = selection.objects[i];
        solarSystem* system = best[size_t(targets[i])].system;
        ObjectLockGuard hold(*ship);
        // The handler was tested without the lock when eligible was filled, so it is fetched again
        // under it. The ship stops short of the centre: a radius of 1000 gives a distance of 900.
        if (ObjectAI* ai = ship->getAI())
            ai->setOrder(std::make_unique<goto_order>(system, 0.9f * system->radius, false), true);
    }
    // Gives back the references from grabSystemShared. It has to come after the orders, since best
    // points at the same systems, and it covers the systems that were not chosen too.
    for (const ExploreCandidate& candidate : systems)
        releaseObject(candidate.system);
    return true;
}

bool unitColonize(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    // Appended, so the orders a unit already has stay in front. The action reports the key as
    // handled even when no unit qualified.
    forEachOwnUnit([](generic_object*, ObjectAI& ai) { ai.appendOrder(std::make_unique<colonize_order>()); });
    return true;
}

bool unitDefend(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    forEachOwnUnit([](generic_object*, ObjectAI& ai) { ai.appendOrder(std::make_unique<defend_order>()); });
    return true;
}

bool cancelOrders(uint8_t flags)
{
    // Shift or Alt makes this a different key stroke, which is left unhandled. Control is let
    // through and passed to clearOrders.
    if (!pressed(flags) || (flags & (KF_Shift | KF_Alt)))
        return false;
    const bool all = flags & KF_Control;
    forEachOwnUnit([all](generic_object* object, ObjectAI& ai) {
        ai.clearOrders(all);
        if (object->getKind() == kindHulled)
            static_cast<objHulled*>(object)->ceaseFire();
        // Making the present position the destination stops a unit that is still under way;
        // clearing its orders alone would leave the old destination in place.
        object->setDestination(object->getPosition());
    });
    return true;
}

bool makeFleet(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    // The work happens in the destructor, after the whole selection has been passed to act, so the
    // object must outlive the walk below.
    formNewFleet former; // forms the fleet (or sends the client's request) when it goes
    orderSelection->forEachSelected([&former](generic_object* object) { former.act(object); });
    return true;
}

bool joinNearestFleet(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    empire* active = getActiveEmpire();
    generic_object* commander = nullptr;
    FleetAI* fleet = nearestFleet(commander);
    // Also covers a missing active empire, for which nearestFleet returns null; the lambda below
    // may therefore use active without a test.
    if (!fleet)
        return false;
    const bool shift = flags & KF_Shift;
    orderSelection->forEachSelected([&](generic_object* object) {
        if (!object || object->getOwner() != active)
            return;
        // Fleet lock first, then the object's lock. Code that takes both must keep this order, or
        // two threads could block each other.
        RWLockGuard fleets(active->memberLock(lockFleets), true);
        ObjectLockGuard hold(*object);
        ObjectAI* ai = object->getAI();
        // Skips the fleet's own handler, which cannot be its own member. With Shift held, units
        // that already belong to a fleet stay where they are and only loose ones join.
        if (!ai || ai == fleet || (shift && ai->fleet))
            return;
        // A unit leaves its old fleet before it joins the new one, so it is not listed in two at
        // once.
        if (ai->fleet)
            ai->fleet->removeMember(object);
        fleet->addMember(object);
    });
    // Gives back the two references nearestFleet took; the early return above needs no release,
    // since nothing is held when it finds no fleet.
    releaseObject(commander);
    fleet->drop();
    return true;
}

bool selectNearestFleet(uint8_t flags)
{
    if (!pressed(flags))
        return false;
    generic_object* commander = nullptr;
    FleetAI* fleet = nearestFleet(commander);
    if (!fleet)
        return false;
    {
        // The selection lock covers both the lookup of the commander's graphics and the selection
        // change. Without graphics the selection stays as it is, yet the key still counts as
        // handled.
        SelectionLockGuard hold;
        if (graphicsObject* g = sceneGraphics(commander->getGraphics()))
            selectOnly(g);
    }
    releaseObject(commander);
    fleet->drop();
    return true;
}
