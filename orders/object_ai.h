// AI handlers of objects and fleets, and construction-queue items: the least that universe objects call.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "universe/order_link.h"

class generic_object;
class FleetAI;

// An object's AI handler, counted with interlocked operations: `drop` deletes it at zero. Ticked by its object's
// tick under the object's system lock.
class ObjectAI {
public:
    virtual ~ObjectAI() = default;

    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    void drop()
    {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual void tick(float dt) {}
    virtual void clearOrders(bool all) {}
    // Its object is being destroyed.
    virtual void release() {}
    // A transfer of "Fuel" with the target (0x82 take from it, 2 give to it).
    virtual void giveFuelTransfer(generic_object* target, unsigned char mode) {}

    FleetAI* fleet = nullptr; // the fleet the handler's object belongs to

private:
    std::atomic<int> references{0};
};

// A fleet: a leader and members. Disbanding releases every member from it.
class FleetAI : public ObjectAI {
public:
    generic_object* leader = nullptr;
    std::vector<generic_object*> members; // no references: members leave before they go

    void removeMember(generic_object* object);
    void disband();
};

// One item of a build queue.
class constructible {
public:
    virtual ~constructible() = default;
    virtual bool startCheck(generic_object* object) { return true; }
    // Advances with the object's states; true when finished.
    virtual bool advance(generic_object* object, float dt) = 0;
    virtual void complete(generic_object* object) {}
    virtual std::wstring displayName() const { return {}; }
    // 0 structures, 1 ships, above 1 other kinds.
    virtual int kind() const { return 0; }
    virtual constructible* copy() const = 0;

    std::vector<ItemCost> costs;
};

// Installs the universe's view of handlers and items (start-up). `exploreWeight` answers the best-system search.
using ExploreWeight = float (*)(solarSystem* system, ExploreContext* context);
void installUniverseOrderLink(ExploreWeight weight = nullptr);
