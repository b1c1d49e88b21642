// The galaxy as an object: its children (systems first), deep-space ticks, moving objects into systems, teardown.
#include "universe/galaxy.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/session_state.h"
#include "foundation/thread_data.h"
#include "universe/galaxy_teardown.h"
#include "universe/network_link.h"
#include "universe/object_registry.h"

GalaxyEnvironmentHook galaxyEnvironmentHook = nullptr;

objGalaxy::objGalaxy(unsigned objectUid) : solarSystem(objectUid) { name = L"Galaxy"; }

objGalaxy::~objGalaxy() = default;

irr::core::vector3df& objGalaxy::toAbsolute(irr::core::vector3df& out, const irr::core::vector3df& relative) const
{
    out = relative;
    return out;
}

int objGalaxy::getKind() const { return kindGalaxy; }
void objGalaxy::setParent(generic_object*) {}

void objGalaxy::addChild(generic_object* child)
{
    child->addRef();
    if (child->getKind() == kindSystem) {
        children.insert(children.begin() + long(systems.size()), child);
        systems.push_back(static_cast<solarSystem*>(child));
    } else {
        children.push_back(child);
    }
}

void objGalaxy::removeChild(generic_object* child)
{
    if (child->getKind() == kindSystem) {
        auto at = std::find(systems.begin(), systems.end(), child);
        if (at == systems.end())
            return;
        const long index = at - systems.begin();
        // Both trees hold the system without a reference: it leaves them before it can go away.
        systemOctTree.remove({child, child->position, child->radius});
        systemQuadTree.removeAt(child->position, child->radius, child);
        systems.erase(at);
        children.erase(children.begin() + index);
    } else {
        auto deepSpace = children.begin() + long(systems.size());
        auto at = std::find(deepSpace, children.end(), child);
        if (at == children.end())
            return;
        children.erase(at);
    }
    releaseObject(child);
}

namespace {
// Collects what a quad query finds.
class resultsToArray : public qtResultCallback<generic_object> {
public:
    void receive(generic_object* object) override { found.push_back(object); }
    std::vector<generic_object*> found;
};
} // namespace

bool objGalaxy::releaseChild(generic_object* child)
{
    resultsToArray results;
    const irr::core::vector3df at = child->position;
    systemQuadTree.query({at, at.X, at.Z, child->radius, &results});
    if (results.found.empty())
        return false;
    child->setParent(results.found.back());
    return true;
}

// A deep-space object that flies freely may have entered a system; one told to reparent is offered once.
void objGalaxy::offerToSystems(generic_object* child)
{
    if (!child->isValid() || child->getParent() != this || child->getKind() == kindSystem)
        return;
    if (isMovingFreely(child)) {
        releaseChild(child);
    } else if (child->getFlag(objForceReparent)) {
        releaseChild(child);
        child->setFlag(objForceReparent, false);
    }
}

void objGalaxy::tickWithoutWorkers(float step)
{
    const bool client = networkLink->isClient();
    const HeldObjects order(children);
    for (generic_object* child : order.get()) {
        if (child->getParent() != this)
            continue;
        child->tick(step);
        if (child->getKind() == kindSystem && !client)
            child->renewNeighbourLinks();
        offerToSystems(child);
    }
}

void objGalaxy::tickDeepSpace(float step)
{
    const bool client = networkLink->isClient();
    MutexLock hold(SystemLockable::lock);
    const HeldObjects order(children);
    const std::vector<generic_object*>& list = order.get();
    SystemLockHandOver handOver(*this, 50);
    for (size_t i = 0; i < list.size(); ++i) {
        generic_object* child = list[i];
        if (child->getParent() == this) {
            if (child->getKind() == kindSystem) {
                if (!client)
                    child->renewNeighbourLinks(); // the workers tick the systems themselves
            } else {
                child->tick(step);
                offerToSystems(child);
            }
        }
        handOver.afterObject(i + 1 < list.size());
    }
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
            if (workers.empty())
                tickWithoutWorkers(step);
            else
                tickDeepSpace(step);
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
        while (!worker->finished.load(std::memory_order_acquire))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        worker->handle().join();
    }
}

void objGalaxy::kill(bool silent)
{
    if (!isValid())
        return;
    stopWorkers();
    galaxyTearingDown.store(true, std::memory_order_release);
    emptyOnDeath(silent, true);
    releaseGraphics(true);
    releaseNeighbourLinks();
    clearValid();
    leaveRegistry();
}
