// The star: pushing touching ships out of it, and the delayed "star_damage" to its system when it dies.
#include "universe/star.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/session_state.h"
#include "universe/empire_link.h"
#include "universe/network_link.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"
#include "universe/pending_hits.h"

objStar::objStar(std::unique_ptr<MoveHandler> moveHandler, unsigned objectUid)
    : generic_object(std::move(moveHandler), nullptr, empireOf(empireLink->noOwnerEmpire()), objectUid)
{
}

objStar::~objStar()
{
    // Gives back the reference that findObjectsToPush took for each object still listed.
    for (generic_object* object : pushed)
        releaseObject(object);
}

int objStar::getKind() const { return kindStar; }
bool objStar::isVisibleTo(const ObjectOwner*, bool) const { return true; }
bool objStar::isVisibleTo(const ObjectOwner*) const { return true; }

bool objStar::touches(const generic_object& object) const
{
    // Comparing squares avoids a square root. With radii 10 and 2 the reach is 12, so a squared
    // distance of up to 144 counts as touching, the edge included.
    const float reach = radius + object.radius;
    return (object.position - position).getLengthSQ() <= reach * reach;
}

namespace {
// A fleet member that follows its leader is steered by the fleet, not pushed.
bool followsFleet(const generic_object& object)
{
    const ObjectAI* ai = object.getAI();
    return ai && ai->followsFleet(&object);
}
} // namespace

// Only adds to the list; objects that moved away or left the system are dropped by pushObjects.
void objStar::findObjectsToPush(generic_object& system)
{
    for (generic_object* child : system.getChildren()) {
        const MoveHandler* childMover = child->getMover();
        if (child->getKind() == kindStar || followsFleet(*child) || !childMover ||
            childMover->getKind() != MoveHandler::freeFlightKind || !touches(*child))
            continue;
        // The list is sorted by pointer, so one binary search both finds a duplicate and gives the
        // insertion point that keeps the order.
        auto at = std::lower_bound(pushed.begin(), pushed.end(), child);
        if (at != pushed.end() && *at == child)
            continue;
        // The list outlives this tick, so it needs its own reference to keep the pointer valid
        // until the entry is dropped.
        child->addRef();
        pushed.insert(at, child);
    }
}

void objStar::pushObjects(generic_object& system, float dt)
{
    // The index advances only past kept entries, because an erase shifts the next one into the
    // same slot.
    for (size_t i = 0; i < pushed.size();) {
        generic_object* object = pushed[i];
        if (object->getParent() != &system || !touches(*object)) {
            pushed.erase(pushed.begin() + long(i));
            releaseObject(object);
            continue;
        }
        irr::core::vector3df away = object->position - position;
        // An object at the star's very centre has no direction to be pushed in; it stays listed
        // but is not moved.
        if (away.getLengthSQ() > 1e-8f) {
            away.normalize();
            // From here the vector is this tick's displacement: a dt of 0.1 moves the object 2
            // units outward and adds 0.5 to its velocity.
            away *= dt * 20.f;
            object->position += away;
            object->velocity += away * 0.25f;
        }
        ++i;
    }
}

void objStar::tick(float dt)
{
    // The star's own system is the one being ticked (and, in a processing thread, the thread's home system).
    if (generic_object* system = parent) {
        // The scan over all children runs about once per second of dt, while listed objects are
        // pushed on every tick, including the one that found them.
        pushTimer += dt;
        if (pushTimer > 1.f) {
            findObjectsToPush(*system);
            pushTimer = 0;
        }
        pushObjects(*system, dt);
    }
    generic_object::tick(dt);
}

void objStar::kill(bool silent)
{
    // Runs before the base kill, while the star is still valid and its parent can be read. Silent
    // kills, network clients and a game not yet started skip the notice and the damage.
    if (isValid() && appState.gameStarted.load(std::memory_order_acquire) && !silent && !networkLink->isClient()) {
        empireLink->onStarDestroyed(this);
        if (const effect_handler* damage = effectLink->findEffectByName(L"star_damage"); damage && parent) {
            EffectValue effect;
            effect.effect = damage;
            // Copied first: an effect that starts at once could change the list.
            const std::vector<generic_object*> others = parent->getChildren();
            for (generic_object* other : others) {
                if (other == this)
                    continue;
                // The delay grows with distance, so the damage spreads outward: an object 500
                // units away gets a delay of 10.
                const float delay = (other->position - position).getLength() / 50.f;
                addTimedEffectFromTick(*other, effect, 10.f, delay, this, nullptr, nullptr, TEF_Parent);
            }
        }
    }
    generic_object::kill(silent);
}
