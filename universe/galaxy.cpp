// The galaxy as an object: its children (systems first), deep-space ticks, moving objects into systems, teardown.
#include "universe/galaxy.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "universe/galaxy_teardown.h"
#include "universe/internal/child_snapshot.h"
#include "universe/internal/processing_schedule.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"
#include "universe/pending_hits.h"
#include "universe/universe_state.h"

objGalaxy::objGalaxy(unsigned objectUid) : solarSystem(objectUid) { name = L"Galaxy"; }

objGalaxy::~objGalaxy() = default;

void objGalaxy::setSchedule(std::unique_ptr<ProcessingSchedule> s) { schedule = std::move(s); }

irr::core::vector3df& objGalaxy::toAbsolute(irr::core::vector3df& out, const irr::core::vector3df& relative) const
{
    out = relative;
    return out;
}

int objGalaxy::getKind() const { return kindGalaxy; }
void objGalaxy::setParent(generic_object*) {}

// A new system takes the place of the first deep-space object, which moves to the end: the systems stay at the
// head of the children in creation order, and nothing shifts.
void objGalaxy::addSystemChild(solarSystem* system)
{
    const unsigned at = unsigned(systems.size());
    if (at < children.size())
        appendChild(children[at]);
    else
        children.push_back(nullptr);
    children[at] = system;
    system->childIndex = at;
    const std::lock_guard<std::mutex> hold(systemListLock);
    systems.push_back(system);
}

unsigned objGalaxy::countSystemsShared() const
{
    const std::lock_guard<std::mutex> hold(systemListLock);
    return unsigned(systems.size());
}

solarSystem* objGalaxy::grabSystemShared(unsigned index) const
{
    const std::lock_guard<std::mutex> hold(systemListLock);
    if (index >= systems.size())
        return nullptr;
    solarSystem* system = systems[index];
    system->addRef();
    return system;
}

// The caller holds the galaxy's lock (setParent takes it for the new parent).
void objGalaxy::addChild(generic_object* child)
{
    child->addRef();
    if (child->getKind() == kindSystem) {
        addSystemChild(static_cast<solarSystem*>(child));
        return;
    }
    appendChild(child);
    DeepSpaceCell& cell = space.cellAt(child->position);
    child->cellMembership.cell.store(&cell, std::memory_order_release);
    cell.addArrival(child);
}

// Rare (a system destroyed): the systems keep their order, so the children behind it move up. A system added twice
// (addChild before its own setParent) is in the list twice with one index: the other entry is searched for, so that
// each removal takes one entry and emptying the galaxy ends.
void objGalaxy::removeSystemChild(solarSystem* system)
{
    unsigned index = system->childIndex;
    if (index >= systems.size() || systems[index] != system)
        index = unsigned(std::find(systems.begin(), systems.end(), system) - systems.begin());
    if (index >= systems.size())
        return;
    // Both trees hold the system without a reference: it leaves them before it can go away.
    systemOctTree.remove({system, system->position, system->radius});
    systemQuadTree.removeAt(system->position, system->radius, system);
    {
        const std::lock_guard<std::mutex> hold(systemListLock);
        systems.erase(systems.begin() + index);
    }
    children.erase(children.begin() + index);
    for (unsigned i = index; i < children.size(); ++i)
        children[i]->childIndex = i;
    if (!isGalaxyTearingDown())
        space.rebuildArrivals(systems);
    releaseObject(system);
}

// The object leaves its cell first, under the cell's lock (which a caller that changes the object already holds),
// then the children array under the galaxy's; the two are never held together.
void objGalaxy::removeDeepSpaceChild(generic_object* child)
{
    for (;;) {
        DeepSpaceCell* cell = child->getDeepSpaceCell();
        lockSystem(cell, false);
        if (child->getDeepSpaceCell() == cell) {
            if (cell)
                cell->remove(child);
            unlockSystem(cell);
            break;
        }
        unlockSystem(cell);
    }
    lockSystem(this, false);
    const unsigned at = child->childIndex;
    const bool ours = at >= systems.size() && at < children.size() && children[at] == child;
    if (ours)
        detachChildAt(at);
    unlockSystem(this);
    if (ours)
        releaseObject(child);
}

void objGalaxy::removeChild(generic_object* child)
{
    if (child->getKind() == kindSystem) {
        const SystemLockGuard hold(this);
        removeSystemChild(static_cast<solarSystem*>(child));
    } else {
        removeDeepSpaceChild(child);
    }
}

namespace {
// Keeps the last system a quad query reports (the one an arriving object enters).
class lastSystemFound : public qtResultCallback<generic_object> {
public:
    void receive(generic_object* object) override { found = object; }
    generic_object* found = nullptr;
};
} // namespace

bool objGalaxy::releaseChild(generic_object* child)
{
    lastSystemFound result;
    const irr::core::vector3df at = child->position;
    DeepSpaceCell* const cell = child->getDeepSpaceCell();
    {
        const SystemLockGuard hold(this); // the tree changes when systems come or go
        systemQuadTree.query({at, at.X, at.Z, child->radius, &result});
    }
    // A caller that ticks the child's cell gave the cell's lock up while it waited for the galaxy's: whoever took the
    // cell meanwhile may have moved the child, destroyed it or put it elsewhere. Only the child the query saw moves.
    if (!result.found || child->getParent() != this || child->getDeepSpaceCell() != cell || child->position != at)
        return false;
    child->setParent(result.found);
    return true;
}

void objGalaxy::renewSystemLinks()
{
    if (networkLink->isClient())
        return;
    SystemLockHandOver handOver(*this, 50);
    for (size_t i = 0; i < systems.size(); ++i) {
        systems[i]->renewNeighbourLinks();
        handOver.afterObject(i + 1 < systems.size());
    }
}

// Without workers the galaxy ticks the systems itself, in order, before deep space.
void objGalaxy::tickSystemsInline(float step)
{
    const bool client = networkLink->isClient();
    ChildSnapshot order;
    order.reserve(systems.size());
    for (solarSystem* system : systems)
        order.add(system);
    order.hold();
    for (size_t i = 0; i < order.size(); ++i) {
        generic_object* system = order[i];
        if (system->getParent() != this)
            continue;
        system->tick(step);
        if (!client)
            system->renewNeighbourLinks();
    }
}

void objGalaxy::tickDeepSpace(float step)
{
    space.collectBusyCells(roundCells);
    const unsigned round = ++space.nextRound;
    ProcessingSchedule* helpers = schedule.get();
    space.round.run(*this, roundCells, step, round, [helpers] {
        if (helpers)
            helpers->wakeAll();
    });
    roundCells.clear();
}

void objGalaxy::tick(float)
{
    ThreadData& thread = threadData();
    thread.homeSystem = this;
    const double now = currentGameTime();
    const float step = float(now - time);
    thread.tickTimeStep = step;
    if (step > 0) {
        // Marked running either way: without workers this tick ticks the systems, and a pause must wait for it.
        if (beginGalaxyTick()) {
            time = now;
            if (workers.empty()) {
                tickSystemsInline(step);
            } else {
                MutexLock hold(SystemLockable::lock);
                renewSystemLinks(); // the workers tick the systems themselves
            }
            tickDeepSpace(step);
            if (schedule)
                schedule->wakeIfPassDue();
            endGalaxyTick();
        }
    }
    thread.homeSystem = nullptr;
}

void objGalaxy::stopWorkers()
{
    // A parked worker would never see its list emptied: processing always runs again before it stops.
    resumeSystemProcessing(*this);
    for (const std::unique_ptr<ThreadInfo>& worker : workers) {
        worker->lock.lock();
        std::vector<solarSystem*> released = std::move(worker->systems);
        worker->systems.clear();
        worker->systemCount.store(0, std::memory_order_release);
        worker->lock.unlock();
        for (solarSystem* system : released)
            releaseObject(system);
    }
    if (schedule)
        schedule->wakeAll();
    for (const std::unique_ptr<ThreadInfo>& worker : workers) {
        while (!worker->finished.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        worker->handle().join();
    }
    if (schedule)
        schedule->abandonPass(); // a pass the workers left unfinished still holds its systems
}

void objGalaxy::kill(bool silent)
{
    if (!isValid())
        return;
    stopWorkers();
    universeState.galaxyTearingDown.store(true, std::memory_order_release);
    dropAllPendingHits();
    emptyOnDeath(silent, true);
    releaseGraphics(true);
    releaseNeighbourLinks();
    clearValid();
    leaveRegistry();
}
