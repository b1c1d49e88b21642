// The fleet-ID map under its own reader/writer lock.
#include "orders/fleet_registry.h"

#include <atomic>
#include <map>
#include <vector>

#include "foundation/rwlock.h"
#include "orders/fleet_ai.h"

namespace {
// Maps IDs to fleets and owns one reference to each fleet it holds. Lookups and visits take
// further references under the lock, so a fleet unregistered meanwhile stays alive for its user.
// The ID counter is atomic and is drawn from without the lock.
RWLock mapLock;
std::map<int, FleetAI*> fleetsByID; // one reference each
std::atomic<int> nextFleetID{0};
} // namespace

int takeNextFleetID() { return nextFleetID.fetch_add(1); }

void raiseNextFleetID(int id)
{
    int current = nextFleetID.load();
    // Only ever raises the counter: with 5 next, id 9 makes it 10 and id 3 leaves it. A failed
    // exchange reloads current, so the test runs again on the fresh value.
    while (current <= id && !nextFleetID.compare_exchange_weak(current, id + 1)) {
    }
}

bool registerFleet(FleetAI* fleet)
{
    RWLockGuard hold(mapLock, true);
    // emplace leaves an existing entry alone, so a taken ID returns false and no reference is
    // taken.
    const auto [at, added] = fleetsByID.emplace(fleet->ID, fleet);
    if (added)
        fleet->grab();
    return added;
}

bool unregisterFleet(FleetAI* fleet)
{
    RWLockGuard hold(mapLock, true);
    const auto at = fleetsByID.find(fleet->ID);
    // The ID may by now belong to a newer fleet, which must stay; this also makes a second
    // unregistering harmless.
    if (at == fleetsByID.end() || at->second != fleet)
        return false;
    fleetsByID.erase(at);
    hold.release();
    fleet->drop();
    return true;
}

FleetAI* findFleetByID(int id)
{
    RWLockGuard hold(mapLock, false);
    const auto at = fleetsByID.find(id);
    if (at == fleetsByID.end())
        return nullptr;
    // Taken before the lock goes, or the map's reference could be dropped first; the caller must
    // drop this one.
    at->second->grab();
    return at->second;
}

void forEachFleet(const std::function<void(FleetAI&)>& visit)
{
    std::vector<FleetAI*> held;
    {
        RWLockGuard hold(mapLock, false);
        held.reserve(fleetsByID.size());
        for (const auto& [id, fleet] : fleetsByID) {
            fleet->grab();
            held.push_back(fleet);
        }
    }
    for (FleetAI* fleet : held) {
        // Runs without the lock, so visit may itself register or unregister fleets.
        visit(*fleet);
        fleet->drop();
    }
}

void clearFleetRegistry()
{
    std::map<int, FleetAI*> held;
    {
        RWLockGuard hold(mapLock, true);
        held.swap(fleetsByID);
        nextFleetID.store(0);
    }
    // Dropped outside the lock: a last reference deletes a fleet, which may look at the map.
    for (auto& [id, fleet] : held)
        fleet->drop();
}
