// Ticking deep space cell by cell: a cell's tick, arrivals in systems, moves between cells, and the galaxy's round.
#include "foundation/thread_data.h"
#include "universe/deep_space.h"
#include "universe/galaxy.h"
#include "universe/internal/child_snapshot.h"
#include "universe/internal/home_system_hold.h"

namespace {
constexpr int cellHandOverBudget = 50; // as the galaxy's own tick hands its lock over

bool overlaps(const SystemSphere& system, const generic_object& object)
{
    const float reach = system.radius + object.radius;
    return system.centre.getDistanceFromSQ(object.position) <= reach * reach;
}
} // namespace

void DeepSpaceCell::refreshNearby(const objGalaxy& galaxy)
{
    const DeepSpace& space = galaxy.deepSpace();
    const unsigned current = space.arrivalsVersion(); // before the index: the index is then at least this new
    if (index && current == indexVersion)
        return;
    index = space.arrivals();
    indexVersion = current;
    nearby = index->near(cellKey);
}

// Whether the object touches a system (the galaxy's quad tree then decides which). The spheres come from the
// cell's list, looked up again only for an object that has just left the cell; objects too large for the lists
// always ask the tree.
bool DeepSpaceCell::reachesSystem(const objGalaxy& galaxy, const generic_object& object, std::uint64_t at) const
{
    if (!(object.radius <= arrivalReach))
        return true;
    for (const SystemSphere& system : at == cellKey ? nearby : index->near(at))
        if (overlaps(system, object))
            return true;
    for (const SystemSphere& system : index->anywhere())
        if (overlaps(system, object))
            return true;
    return false;
}

void DeepSpaceCell::moveTo(objGalaxy& galaxy, generic_object& object, std::uint64_t at)
{
    object.handBackNeighbourLinks(); // links never reach across cells: each cell's lock guards its own
    removeMember(&object);
    DeepSpaceCell& target = galaxy.deepSpace().cellWithKey(at);
    object.cellMembership.cell.store(&target, std::memory_order_release);
    target.addArrival(&object);
}

// What the galaxy's tick does after each deep-space object: one that flies freely may have entered a system, one
// told to reparent is offered once, and one that left the cell goes to its new cell.
void DeepSpaceCell::afterTick(objGalaxy& galaxy, generic_object& object)
{
    if (!object.isValid() || object.getParent() != &galaxy || object.getDeepSpaceCell() != this)
        return;
    const std::uint64_t at = deepSpaceCellKey(object.position);
    if (isMovingFreely(&object)) {
        if (reachesSystem(galaxy, object, at) && galaxy.releaseChild(&object))
            return;
    } else if (object.getFlag(objForceReparent)) {
        const bool moved = galaxy.releaseChild(&object);
        object.setFlag(objForceReparent, false);
        if (moved)
            return;
    }
    if (at != cellKey && object.isValid() && object.getParent() == &galaxy && object.getDeepSpaceCell() == this)
        moveTo(galaxy, object, at);
}

// Objects that others moved or destroyed while the lock was handed over are no longer this cell's to tick.
bool DeepSpaceCell::isMember(const objGalaxy& galaxy, const generic_object& object) const
{
    return object.getDeepSpaceCell() == this && !object.cellMembership.arriving.load(std::memory_order_relaxed) &&
           object.getParent() == &galaxy;
}

void DeepSpaceCell::tick(objGalaxy& galaxy, float step, unsigned round)
{
    ThreadData& thread = threadData();
    SystemLockable* const formerHome = thread.homeSystem;
    lock.lock();
    const HomeSystemHold hold(*this, formerHome);
    thread.tickTimeStep = step;
    mergeArrivals();
    refreshNearby(galaxy);
    {
        // Each object once per round: one that came from a cell ticked earlier in this round waits for the next.
        ChildSnapshot order;
        order.reserve(members.size());
        for (generic_object* object : members)
            order.add(object);
        order.hold();
        SystemLockHandOver handOver(*this, cellHandOverBudget);
        for (std::size_t i = 0; i < order.size(); ++i) {
            order.prefetchAfter(i);
            generic_object& object = *order[i];
            if (isMember(galaxy, object) && object.cellMembership.round != round) {
                object.cellMembership.round = round;
                object.tick(step);
                afterTick(galaxy, object);
            }
            handOver.afterObject(i + 1 < order.size());
        }
    }
}

void DeepSpaceRound::run(objGalaxy& galaxy, std::vector<DeepSpaceCell*>& list, float step, unsigned round,
                         const std::function<void()>& wake)
{
    if (list.empty())
        return;
    {
        std::lock_guard<std::mutex> hold(lock);
        cells.swap(list);
        next = 0;
        roundStep = step;
        roundNumber = round;
        remaining.store(cells.size(), std::memory_order_release);
        waiting.store(true, std::memory_order_release);
    }
    if (cells.size() > 1 && wake)
        wake();
    for (Task task = take(); task.cell; task = take()) {
        task.cell->tick(galaxy, task.step, task.round);
        finish();
    }
    for (std::size_t left = remaining.load(std::memory_order_acquire); left != 0;
         left = remaining.load(std::memory_order_acquire))
        remaining.wait(left, std::memory_order_acquire);
    std::lock_guard<std::mutex> hold(lock);
    list.swap(cells); // the caller's buffer again, so that no round allocates
    cells.clear();
    next = 0;
}

DeepSpaceRound::Task DeepSpaceRound::take()
{
    std::lock_guard<std::mutex> hold(lock);
    if (next >= cells.size()) {
        waiting.store(false, std::memory_order_relaxed);
        return {};
    }
    Task task{cells[next++], roundStep, roundNumber};
    if (next == cells.size())
        waiting.store(false, std::memory_order_relaxed);
    return task;
}

void DeepSpaceRound::finish()
{
    if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1)
        remaining.notify_all();
}
