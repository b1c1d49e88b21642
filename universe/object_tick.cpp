// The base tick: rally, clock, timed effects, queued destruction, neighbour links, AI, build queue, mover with
// collision avoidance, and the children.
#include <typeinfo>

#include "app/session_state.h"
#include "foundation/localisation.h"
#include "universe/constructible.h"
#include "universe/generic_object.h"
#include "universe/internal/collision_grid.h"
#include "universe/network_link.h"
#include "universe/object_ai.h"
#include "universe/object_registry.h"
#include "universe/pending_hits.h"
#include "universe/solar_system.h"

namespace {
// Whether two objects fly in the same fleet (their AI handlers' fleets are compared): those never push each other.
bool sameFleet(const generic_object& object, const generic_object& other)
{
    if (!object.getAI() || !other.getAI())
        return false;
    const FleetAI* fleet = object.getAI()->fleet;
    return fleet && fleet == other.getAI()->fleet;
}

// Pushes two overlapping objects apart, the lighter one more; a change that would make a speed of 10 or more is
// not applied.
void pushApart(generic_object& object, generic_object& partner, float dt)
{
    irr::core::vector3df d = object.position - partner.position;
    if (d.getLengthSQ() <= 1e-8f)
        return;
    const double m1 = object.getTotalMass(), m2 = partner.getTotalMass();
    d.normalize();
    d *= float(dt * 4.0 / (m1 + m2));
    const irr::core::vector3df mine = object.velocity + d * float(m2);
    if (mine.getLengthSQ() < 100.f)
        object.velocity = mine;
    const irr::core::vector3df theirs = partner.velocity - d * float(m1);
    if (theirs.getLengthSQ() < 100.f)
        partner.velocity = theirs;
}

int buildImportance(int itemKind) { return itemKind <= 0 ? -10 : (itemKind == 1 ? 0 : 10); }
} // namespace

// Most ticks of an object with no partner end at the table's quick test (the sample marks it alone, and an earlier
// tick at the same clock found the sample serving): that part stays small enough to inline into the tick, and is
// asked before whether the mover avoids collisions at all (an object the sample marks alone would find nothing
// either way). The rest reports the tick to the table and searches.
inline void generic_object::avoidCollisions(float dt, const MoveHandler& m)
{
    // The parent is a system (the tick checks): its table of where the siblings stood finds one that overlaps
    // without visiting any sibling that is not near.
    CollisionGrid& grid = static_cast<solarSystem&>(*parent).collisionGrid();
    const double now = currentGameTime();
    if (!collisionPartner && grid.servesAloneWithoutReport(*this, now))
        return;
    if (m.avoidsCollisions())
        searchCollisions(dt, grid, now);
}

void generic_object::searchCollisions(float dt, CollisionGrid& grid, double now)
{
    // Every object that avoids collisions reports the ticks that do not end at the quick test.
    grid.noteTick(*this, dt, now);
    if (!collisionPartner && grid.servesAlone(*this))
        return;
    auto& system = static_cast<solarSystem&>(*parent);
    if (generic_object* partner = collisionPartner) {
        const float reach = radius + partner->radius;
        if (partner->isValid() && partner->getParent() == parent &&
            (partner->position - position).getLengthSQ() <= reach * reach) {
            pushApart(*this, *partner, dt);
        } else {
            collisionPartner = nullptr;
            releaseObject(partner);
        }
        return;
    }
    generic_object* found = grid.findOverlap(
        system.getChildren(), *this, dt, now,
        [this](const generic_object& candidate) { return !sameFleet(*this, candidate); }, true);
    if (found) {
        found->addRef();
        collisionPartner = found;
    }
}

void generic_object::tickTimedEffects(float dt)
{
    EffectLink& effects = *effectLink;
    for (size_t i = timedEffects.size(); i-- > 0;) {
        if (i >= timedEffects.size())
            continue; // an effect removed others while it ticked
        timed_effect* effect = timedEffects[i];
        if (effects.tickTimedEffect(effect, dt)) {
            auto at = std::find(timedEffects.begin(), timedEffects.end(), effect);
            if (at != timedEffects.end())
                timedEffects.erase(at);
            effects.freeTimedEffect(effect);
        }
        if (!isValid())
            return;
    }
}

void generic_object::tickBuildQueue(float dt)
{
    while (!buildQueue.empty()) {
        constructible* item = buildQueue.front();
        if (!item->pay(this, dt))
            return;
        if (owner) {
            const std::wstring itemName = item->description();
            std::wstring text = L"#link:o" + std::to_wstring(uid) + L"#" + name + translate(L"#EM_Built");
            if (!itemName.empty())
                text += L": " + itemName;
            text += L"#link#";
            owner->postMessage(text, "build", buildImportance(item->messageClass()), -1.0);
        }
        item->build(this);
        if (getFlag(objRepeatQueue)) {
            if (constructible* again = item->clone()) {
                if (again->isValid(this))
                    addToQueue(again);
                else
                    delete again;
            }
        }
        auto at = std::find(buildQueue.begin(), buildQueue.end(), item);
        if (at != buildQueue.end())
            buildQueue.erase(at);
        delete item;
        // Items that cannot start now are dropped until one can.
        while (!buildQueue.empty() && !buildQueue.front()->isValid(this)) {
            delete buildQueue.front();
            buildQueue.erase(buildQueue.begin());
        }
    }
}

void generic_object::tickChildren(float dt)
{
    for (size_t i = 0; i < children.size();) {
        generic_object* child = children[i];
        child->addRef(); // its tick may destroy it
        child->tick(dt);
        // A child that left the array during its tick leaves its index to the next one.
        if (i < children.size() && children[i] == child)
            ++i;
        releaseObject(child);
    }
}

inline void generic_object::publishFlight(const MoveHandler& m, bool afterItsTick, bool coasts)
{
    const MoveHandler::ShownFlight flight = m.shownFlight();
    shownMotion.publish(position, velocity, acceleration, rotation, time, radius, flight.turn, flight.spinRate,
                        flight.steered, coasts);
    // Right after the mover's tick nothing has changed the mass since it worked out the same quotient.
    float pace = 0;
    if (flight.force > 0)
        pace = afterItsTick && flight.tickPace >= 0 ? flight.tickPace : float(flight.force / getTotalMass());
    shownMotion.publishPace(pace);
}

void generic_object::publishStill()
{
    // Nothing moves it between ticks (a docked object has no mover, and is hidden anyway).
    shownMotion.publish(position, {}, {}, rotation, time, radius, ShownMotion::Turn::asStored, 0, false);
}

void generic_object::publishMotion()
{
    if (MoveHandler* m = mover.get()) {
        m->endCoasting(); // placed anew: what the mover last left may be gone
        publishFlight(*m, false, false);
    } else {
        publishStill();
    }
}

// Published once for the whole coast. The system may step the coast in its own loop only where this tick is all
// the object's tick does: a class with a tick of its own does more at every tick (and would not be called).
void generic_object::startCoast(MoveHandler& m)
{
    publishFlight(m, true, true);
    if (typeid(*this) == typeid(generic_object))
        m.letCoastInSystemLoop();
}

[[gnu::always_inline]] inline void generic_object::tickMotion(float dt)
{
    MoveHandler* ticked = mover.get();
    if (ticked) {
        if (parentIsSystem)
            avoidCollisions(dt, *ticked);
        ticked->tick(dt, *this);
    }
    // Read again: what the mover's tick set off may have taken the mover away (a mover that came meanwhile has no
    // coast). A coasting object's publication stands (see MoveHandler::coastGoesOn).
    if (const MoveHandler* m = mover.get()) {
        if (!m->coastStartsOrGoesOn()) [[likely]]
            publishFlight(*m, m == ticked, false);
        else if (m->coastStarts()) // right after the mover's own tick: a mover that came during the tick has no coast
            startCoast(*mover);
    } else {
        publishStill();
    }
    if (!children.empty())
        tickChildren(dt);
}

void generic_object::tick(float dt)
{
    // The work few ticks have, tested together first: a rally point, AI, timed effects, a build queue, hits
    // waiting, queued destruction (or no longer valid). Most objects with a mover have none of it.
    const unsigned flagsNow = getFlags();
    const std::uintptr_t rareWork =
        reinterpret_cast<std::uintptr_t>(rally) | reinterpret_cast<std::uintptr_t>(ai) |
        std::uintptr_t(timedEffects.end() - timedEffects.begin()) | std::uintptr_t(buildQueue.end() - buildQueue.begin()) |
        ((flagsNow & (objValid | objQueueDestroy | objPendingHits)) ^ objValid);
    if (rareWork) {
        tickWithRareWork(dt);
        return;
    }
    time = parent ? parent->time : time + dt;
    if (linkRenewalCountdown-- == 0) {
        linkRenewalCountdown = linkRenewalPeriod - 1;
        if (!networkLink->isClient())
            renewNeighbourLinks();
    }
    tickMotion(dt);
}

void generic_object::tickWithRareWork(float dt)
{
    if (rally && !rally->isValid()) {
        releaseObject(rally);
        rally = nullptr;
    }
    time = parent ? parent->time : time + dt;

    if (getFlag(objPendingHits))
        applyPendingHits(*this);
    if (!timedEffects.empty())
        tickTimedEffects(dt);
    // One reading of the flags for both: nothing in between changes them.
    if (const unsigned now = getFlags(); (now & (objValid | objQueueDestroy)) != objValid) {
        if (now & objValid)
            kill(getFlag(objSilentDestroy));
        return;
    }
    if (linkRenewalCountdown-- == 0) {
        linkRenewalCountdown = linkRenewalPeriod - 1;
        if (!networkLink->isClient())
            renewNeighbourLinks();
    }

    if (ai && !getFlag(objForceReparent)) {
        ai->tick(dt);
        if (getFlag(objQueueDestroy)) {
            kill(getFlag(objSilentDestroy));
            return;
        }
    }
    if (!buildQueue.empty() && !getFlag(objPauseQueue))
        tickBuildQueue(dt);
    tickMotion(dt);
}
