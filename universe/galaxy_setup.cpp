// Finishing a new or loaded galaxy (trees, overlap repair, environment), the best-system search and new systems.
#include <algorithm>
#include <deque>
#include <unordered_set>

#include "app/session_state.h"
#include "foundation/random.h"
#include "universe/galaxy.h"
#include "universe/internal/crowd_placement.h"
#include "universe/order_link.h"
#include "universe/universe_state.h"

namespace {
class collectSystems : public qtResultCallback<generic_object> {
public:
    void receive(generic_object* object) override { found.push_back(object); }
    std::vector<generic_object*> found;
};

// The first other system whose sphere overlaps this one's, or null.
generic_object* firstOverlap(const quad_tree<generic_object>& tree, const generic_object& system)
{
    collectSystems results;
    const irr::core::vector3df at = system.position;
    tree.query({at, at.X, at.Z, system.radius, &results});
    for (generic_object* other : results.found)
        if (other != &system)
            return other;
    return nullptr;
}

// The offset from the midpoint to `b`, of the given length. Two systems at the very same centre have no direction
// between them: they part along x, so the repair still ends.
irr::core::vector3df partingOffset(const irr::core::vector3df& b, const irr::core::vector3df& mid, float length)
{
    irr::core::vector3df offset = b - mid;
    if (offset.getLengthSQ() == 0.f)
        return {length, 0.f, 0.f};
    return offset.setLength(length);
}

// The pairwise repair, at most `budget` pushes; false when the budget ran out with overlaps left.
bool pushOverlapsApart(quad_tree<generic_object>& tree, const std::vector<solarSystem*>& systems, size_t budget)
{
    std::deque<generic_object*> pending(systems.begin(), systems.end());
    std::unordered_set<generic_object*> queued(systems.begin(), systems.end());
    while (!pending.empty()) {
        generic_object* b = pending.front();
        while (generic_object* c = firstOverlap(tree, *b)) {
            if (budget-- == 0)
                return false;
            const irr::core::vector3df mid = (b->position + c->position) * 0.5f;
            const irr::core::vector3df offset = partingOffset(b->position, mid, (c->radius + b->radius) * 0.625f);
            tree.removeAt(b->position, b->radius, b);
            tree.removeAt(c->position, c->radius, c);
            b->position = mid + offset;
            c->position = mid - offset;
            tree.insert({b, b->radius, b->position});
            tree.insert({c, c->radius, c->position});
            if (queued.insert(c).second)
                pending.push_back(c);
        }
        pending.pop_front();
        queued.erase(b);
    }
    return true;
}
} // namespace

void objGalaxy::enterTrees(solarSystem* system)
{
    systemQuadTree.insert({system, system->radius, system->position});
    systemOctTree.insert({system, system->position, system->radius});
}

// Every pair of overlapping systems is pushed apart around its midpoint until their centres are 1.25 times their
// radius sum apart; a moved system is checked again. Crowds make the pairwise pushes crawl (systems at one point
// or on a line drive each other along it: 500 take half a minute), so after a budget of pushes far above what any
// sensible map needs, the crowds are laid out apart in one pass instead.
void objGalaxy::separateSystems()
{
    if (pushOverlapsApart(systemQuadTree, systems, 2 * systems.size() + 64))
        return;
    for (solarSystem* system : systems)
        systemQuadTree.removeAt(system->position, system->radius, system);
    placeCrowdsApart(systems);
    for (solarSystem* system : systems)
        systemQuadTree.insert({system, system->radius, system->position});
}

void objGalaxy::finishSetup(bool separate)
{
    time = currentGameTime();
    irr::core::vector3df low(-1.f), high(1.f);
    for (solarSystem* system : systems) {
        const irr::core::vector3df at = system->getPosition();
        low.set(std::min(low.X, at.X), std::min(low.Y, at.Y), std::min(low.Z, at.Z));
        high.set(std::max(high.X, at.X), std::max(high.Y, at.Y), std::max(high.Z, at.Z));
    }
    const float size = std::max({high.X - low.X, high.Z - low.Z, 2500.f});
    systemQuadTree.setHalfSize(size * 1.2f);
    for (solarSystem* system : systems)
        systemQuadTree.insert({system, system->radius, system->position});
    if (separate)
        separateSystems();

    radius = 5000.f;
    irr::core::vector3df minCorner(-1.f), maxCorner(1.f);
    for (solarSystem* system : systems) {
        const irr::core::vector3df at = system->position;
        const float r = system->radius;
        systemOctTree.insert({system, at, r});
        radius = std::max(radius, at.getLength() + r + 1000.f);
        minCorner.set(std::min(minCorner.X, at.X - r), std::min(minCorner.Y, at.Y - r),
                      std::min(minCorner.Z, at.Z - r));
        maxCorner.set(std::max(maxCorner.X, at.X + r), std::max(maxCorner.Y, at.Y + r),
                      std::max(maxCorner.Z, at.Z + r));
    }
    systemOctTree.prune();
    space.rebuildArrivals(systems);
    if (universeState.galaxyEnvironmentHook)
        universeState.galaxyEnvironmentHook(minCorner, maxCorner);
}

std::vector<sysWeightPair> objGalaxy::findBestSystems(ExploreContext* context, unsigned count, float threshold)
{
    std::vector<sysWeightPair> best;
    if (count == 0)
        return best;
    const OrderLink& orders = *orderLink;
    for (solarSystem* system : systems) {
        const float weight = orders.exploreWeight(system, context);
        if (weight <= threshold)
            continue;
        // After every listed pair that is at least as good.
        auto at = std::find_if(best.begin(), best.end(), [&](const sysWeightPair& p) { return p.weight < weight; });
        if (best.size() < count) {
            best.insert(at, {system, weight});
        } else if (at != best.end()) {
            best.insert(at, {system, weight});
            best.pop_back();
        }
    }
    return best;
}

solarSystem* objGalaxy::createSystem(const std::function<solarSystem*(objGalaxy&)>& make)
{
    SystemLockGuard galaxyHold(this); // the maker may be a script's, and throw
    solarSystem* system = make(*this);
    if (system) {
        enterTrees(system);
        space.rebuildArrivals(systems);
        if (!workers.empty()) {
            ThreadInfo& worker = *workers[mtNext() % workers.size()];
            MutexLock hold(worker.lock);
            system->addRef();
            worker.systems.push_back(system);
            worker.systemCount.store(worker.systems.size(), std::memory_order_release);
        }
    }
    return system;
}
