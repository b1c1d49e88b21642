// The solar system: its tick over its children, the empire masks it derives from its statistics, its destruction.
#include "universe/solar_system.h"

#include "app/session_state.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "universe/empire_link.h"
#include "universe/galaxy_teardown.h"
#include "universe/internal/child_snapshot.h"
#include "universe/internal/coasting_children.h"
#include "universe/internal/collision_grid.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/pending_hits.h"

solarSystem::solarSystem(unsigned objectUid)
    : generic_object(nullptr, std::make_unique<StatsTable>(), empireOf(empireLink->noOwnerEmpire()), objectUid),
      collisions(std::make_unique<CollisionGrid>())
{
    radius = 80.f;
}

solarSystem::~solarSystem() = default;

int solarSystem::getKind() const { return kindSystem; }
bool solarSystem::isVisibleTo(const ObjectOwner*, bool) const { return true; }
bool solarSystem::isVisibleTo(const ObjectOwner*) const { return true; }

bool solarSystem::isSystemVisibleTo(const ObjectOwner* e) const
{
    return e && ((getPresenceMask() & e->visionBits()) || e->seesEverything());
}
bool solarSystem::hasEnemiesOf(const ObjectOwner* e) const { return e && (getPresenceMask() & e->enemyBits()); }
bool solarSystem::hasEnemyMilitaryOf(const ObjectOwner* e) const { return e && (getMilitaryMask() & e->enemyBits()); }
bool solarSystem::hasMilitary(const ObjectOwner* e) const { return e && (getMilitaryMask() & e->ownBit()); }
bool solarSystem::isContestedFor(const ObjectOwner* e) const { return e && (getContestedMask() & e->ownBit()); }
bool solarSystem::isBlockadedFor(const ObjectOwner* e) const { return e && (getBlockadedMask() & e->ownBit()); }
bool solarSystem::hasPlanets(const ObjectOwner* e) const { return e && (getPlanetMask() & e->ownBit()); }
bool solarSystem::hasEnemyPlanetsOf(const ObjectOwner* e) const { return e && (getPlanetMask() & e->enemyBits()); }
bool solarSystem::hasExplored(const ObjectOwner* e) const
{
    return e && ((getExploredMask() & e->ownBit()) || e->seesEverything());
}

void solarSystem::removeEffect(const std::wstring& effectName)
{
    for (auto it = effects.begin(); it != effects.end(); ++it) {
        if (effectLink->effectName(it->effect) == effectName) {
            effects.erase(it);
            return;
        }
    }
}

void solarSystem::tick(float)
{
    const double now = currentGameTime();
    const float step = float(now - time);
    if (step < 0 || !isValid())
        return;
    time = now;
    if (getFlag(objPendingHits))
        applyPendingHits(*this);
    tickTimedEffects(step);
    tickChildrenFromRandomStart(step);
    updateMasks();
}

void solarSystem::tickChild(generic_object* child, float step)
{
    child->tick(step);
    if (!child->isValid() || child->getParent() != this)
        return;
    if (isMovingFreely(child)) {
        releaseChild(child); // moves to the galaxy once it has left the system's radius
    } else if (child->getFlag(objForceReparent)) {
        if (!releaseChild(child))
            child->setFlag(objForceReparent, false);
    }
}

void solarSystem::tickChildrenFromRandomStart(float step)
{
    const size_t n = children.size();
    if (n == 0)
        return;
    const size_t start = (mtNext() / 4) % n;
    // Hand-over only when this thread ticks under the system's lock (a processing thread); the galaxy that ticks
    // its systems itself holds no system lock.
    const bool handOver = SystemLockable::lock.heldByCurrentThread();
    // The children that need their full tick. Their order is fixed before the first one runs, each held by a
    // reference: children that leave, arrive or die meanwhile (their own ticks, or threads let in by a hand-over)
    // never make another one skipped or ticked twice. The snapshot lives in the thread's scratch buffer: no
    // allocation per tick.
    ChildSnapshot order;
    order.reserve(n);
    // The walk of coasting steps visits every child once more: worth it only where many coast. Few do in most
    // systems (ships under thrust, orbits): those add their children as before. A step of no time coasts nothing.
    bool waiterSeen = false;
    if (step != 0 && coastingLastTick * 4 >= n) {
        waiterSeen = stepCoastingChildren(step, start, handOver, order);
    } else {
        coastedLastTick = 0;
        for (size_t i = start; i < n; ++i)
            order.add(children[i]);
        for (size_t i = start; i-- > 0;)
            order.add(children[i]);
    }
    order.hold();
    size_t coasting = coastedLastTick;
    if (waiterSeen) {
        // The coasting steps took no part of the budget: the waiter is let in now, as after any one object.
        SystemLockHandOver atOnce(*this, 1);
        atOnce.afterObject(order.size() > 0);
    }
    SystemLockHandOver handOverPoint(*this);
    for (size_t i = 0; i < order.size(); ++i) {
        order.prefetchAfter(i);
        if (order[i]->getParent() == this) {
            tickChild(order[i], step);
            // A child that left during its tick may already be ticked by deep space or another system, which
            // writes its mover: only a child still ours is asked.
            const MoveHandler* m = order[i]->getParent() == this ? order[i]->getMover() : nullptr;
            if (m && m->coastsInSystemLoop())
                ++coasting;
        }
        if (handOver)
            handOverPoint.afterObject(i + 1 < order.size());
    }
    coastingLastTick = coasting;
}

// The children array itself is walked, unheld, in the tick's order (from the random start to the end, then back
// down to the start): nothing but these steps runs until the walk ends, and they change no child's place in it.
// A thread waiting for the lock ends the walk at once (the lock is handed over only with every remaining child
// held): the children not reached yet join the full ticks.
bool solarSystem::stepCoastingChildren(float step, size_t start, bool handOver, ChildSnapshot& rest)
{
    const size_t n = children.size();
    const auto at = [&](size_t k) { return children[k < n - start ? start + k : n - 1 - k]; };
    const double now = currentGameTime();
    collisions->noteClock(now);
    const CoastingChildren coasting(*this, *collisions, step, now);
    size_t k = 0, stepped = 0;
    bool waiterSeen = false;
    for (; k < n && !waiterSeen; ++k) {
        // The memory of the children ahead, as the full ticks ask for it (see ChildSnapshot::prefetchAfter).
        if (k + 3 < n)
            at(k + 3)->prefetchObject();
        if (k + 2 < n)
            at(k + 2)->prefetchMover();
        generic_object* child = at(k);
        if (coasting.step(*child))
            ++stepped;
        else
            rest.add(child);
        waiterSeen = handOver && lockWaiters.load(std::memory_order_relaxed) != 0;
    }
    for (; k < n; ++k)
        rest.add(at(k));
    coastedLastTick = stepped;
    return waiterSeen;
}

void solarSystem::evaluateContest(ObjectOwner* e, unsigned present)
{
    EmpireLink& empires = *empireLink;
    const unsigned bit = e->ownBit();
    const Stats* own = stats->find(e->asEmpire());
    const float ownStrength = own ? own->militaryStrength : 0.f;
    float enemyStrength = 0;
    const unsigned enemies = e->enemyBits();
    for (int i = 0, n = empires.empireCount(); i < n; ++i) {
        const ObjectOwner* other = empires.empireAt(i);
        if (enemies & other->ownBit())
            if (const Stats* theirs = stats->find(other->asEmpire()))
                enemyStrength += theirs->militaryStrength;
    }
    const bool isPresent = (present & bit) != 0;
    if (isPresent && enemyStrength >= 0.001f) {
        e->reportDefenseNeed(this, enemyStrength, ownStrength);
        contestedMask.fetch_or(bit, std::memory_order_relaxed);
        Stats& entry = stats->get(e->asEmpire());
        entry.value(L"str_enemy") = enemyStrength;
        const float ratio = empires.blockadeRatio();
        const bool blockaded =
            ratio > 0 && enemyStrength > (float(entry.planetCount) * 7.5f + ownStrength) * ratio;
        if (blockaded)
            blockadedMask.fetch_or(bit, std::memory_order_relaxed);
        else
            blockadedMask.fetch_and(~bit, std::memory_order_relaxed);
    } else if (getContestedMask() & bit) {
        e->reportDefenseNeed(this, 0.f, isPresent ? ownStrength : 0.f);
        contestedMask.fetch_and(~bit, std::memory_order_relaxed);
        blockadedMask.fetch_and(~bit, std::memory_order_relaxed);
    }
}

void solarSystem::updateMasks()
{
    EmpireLink& empires = *empireLink;
    const int count = empires.empireCount();
    unsigned present = 0, military = 0, planets = 0;
    for (int i = 0; i < count; ++i) {
        const ObjectOwner* e = empires.empireAt(i);
        const Stats* entry = stats->find(e->asEmpire());
        if (!entry)
            continue;
        const unsigned bit = e->ownBit();
        if (float(entry->presenceCount) > 0.01f)
            present |= bit;
        if (entry->planetCount > 0)
            planets |= bit;
        if (entry->militaryStrength >= 0.001f)
            military |= bit;
    }
    if (count > 0) {
        if (empireCursor >= count)
            empireCursor = 0; // the list shrank
        evaluateContest(empires.empireAt(empireCursor), present);
        empireCursor = (unsigned char)((empireCursor + 1) % count);
    }
    if (present != getPresenceMask()) {
        for (int i = 0; i < count; ++i) {
            ObjectOwner* e = empires.empireAt(i);
            if ((e->visionBits() & present) && (e->metBits() & present) != present)
                e->addMeetJob(present);
        }
    }
    exploredMask.fetch_or(present, std::memory_order_relaxed);
    presenceMask.store(present, std::memory_order_relaxed);
    militaryMask.store(military, std::memory_order_relaxed);
    planetMask.store(planets, std::memory_order_relaxed);
}

void solarSystem::emptyOnDeath(bool silent, bool tearingDown)
{
    while (!children.empty()) {
        generic_object* child = children.back();
        child->addRef();
        if (tearingDown)
            child->kill(silent);
        else
            child->setParent(parent);
        if (!children.empty() && children.back() == child)
            removeChild(child); // one that neither died nor moved must not hold the loop
        releaseObject(child);
    }
}

void solarSystem::kill(bool silent)
{
    if (!clearValid())
        return;
    dropPendingHits(*this);
    const bool tearingDown = isGalaxyTearingDown();
    emptyOnDeath(silent, tearingDown);
    if (generic_object* old = parent) {
        old->removeChild(this);
        if (!tearingDown)
            handBackNeighbourLinks();
        storeParent(nullptr);
        releaseObject(old);
    }
    releaseNeighbourLinks();
    releaseGraphics(tearingDown);
    leaveRegistry();
}
