// Solar systems: the containers of planets, stars and ships, the unit of simulation and the unit of locking.
#pragma once
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/class_pools.h"
#include "universe/generic_object.h"

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass solarSystemPool{"solarSystem", 12500, true};

class ChildSnapshot;
class CollisionGrid;

// Script type `System`, kind 5. Ticked by one processing thread under its own system lock (the SystemLockable
// base), which other threads take to change anything inside. Scripts read the empire masks without the lock: each
// is one word, replaced whole at the end of a tick.
class solarSystem : public generic_object,
                    public SystemLockable,
                    public PoolAllocated<solarSystem, solarSystemPool> {
public:
    // The object lock operations, not the SystemLockable mutex (named `SystemLockable::lock`).
    using generic_object::lock;
    using generic_object::tryLock;
    using generic_object::unlock;

    // Radius 80, no masks, tags or effects, an empty stats table, the no-owner empire as owner.
    explicit solarSystem(unsigned uid = 0);
    ~solarSystem() override;

    unsigned lockOrderUID() const override { return getUID(); }

    int getKind() const override;
    // Masks, statistics, tags, effects and (unless the galaxy) the render group's state.
    void saveOwnPart(SaveFileWriter& out) const override;
    // Reads the part after the base record; throws SaveFileError 4 on a short file, 5 for an unknown empire.
    void loadOwnPart(SaveFileReader& in);
    // A system as an object is always visible; `isSystemVisibleTo` answers the game's question.
    bool isVisibleTo(const ObjectOwner* viewer, bool force) const override;
    bool isVisibleTo(const ObjectOwner* viewer) const override;
    void tick(float dt) override;
    void kill(bool silent) override;

    // The script methods (a null empire gives false).
    bool isSystemVisibleTo(const ObjectOwner* e) const;
    bool hasEnemiesOf(const ObjectOwner* e) const;
    bool hasEnemyMilitaryOf(const ObjectOwner* e) const;
    bool hasMilitary(const ObjectOwner* e) const;
    bool isContestedFor(const ObjectOwner* e) const;
    bool isBlockadedFor(const ObjectOwner* e) const;
    bool hasPlanets(const ObjectOwner* e) const;
    bool hasEnemyPlanetsOf(const ObjectOwner* e) const;
    bool hasExplored(const ObjectOwner* e) const;

    bool hasTag(const std::wstring& tag) const { return tags.count(tag) != 0; }
    void addTag(const std::wstring& tag) { tags.insert(tag); }
    void removeTag(const std::wstring& tag) { tags.erase(tag); }
    const std::set<std::wstring>& getTags() const { return tags; }

    // Objects that enter afterwards receive the effect; objects already inside do not.
    void addEffect(const EffectValue& effect) { effects.push_back(effect); }
    // Removes the first effect whose definition has that name (effects already given stay).
    void removeEffect(const std::wstring& effectName);
    const std::vector<EffectValue>& getSystemEffects() const { return effects; }

    unsigned getPresenceMask() const { return presenceMask.load(std::memory_order_relaxed); }
    unsigned getMilitaryMask() const { return militaryMask.load(std::memory_order_relaxed); }
    unsigned getPlanetMask() const { return planetMask.load(std::memory_order_relaxed); }
    unsigned getContestedMask() const { return contestedMask.load(std::memory_order_relaxed); }
    unsigned getExploredMask() const { return exploredMask.load(std::memory_order_relaxed); }
    // The empires scouting this system, one bit each: a mirror of each empire's scouting set, changed together with
    // the set under that empire's scouting lock, so a search that holds the lock may read a bit instead of the set.
    unsigned getScoutingMask() const { return scoutingMask.load(std::memory_order_relaxed); }
    void markScouting(unsigned empireBit, bool on)
    {
        if (on)
            scoutingMask.fetch_or(empireBit, std::memory_order_relaxed);
        else
            scoutingMask.fetch_and(~empireBit, std::memory_order_relaxed);
    }
    unsigned getBlockadedMask() const { return blockadedMask.load(std::memory_order_relaxed); }
    unsigned char getEmpireCursor() const { return empireCursor; }

    // Real seconds the last tick on a processing thread took: the workers start the costliest systems first.
    float lastTickCost() const { return tickCost.load(std::memory_order_relaxed); }
    void setLastTickCost(float seconds) { tickCost.store(seconds, std::memory_order_relaxed); }

    float radiusSquared = 6400.f;

    // Children the last tick stepped along their coasts in its own loop (for tests and benchmarks).
    size_t lastCoastedCount() const { return coastedLastTick; }

    // Where the children stood lately, for their collision searches. Under the system's lock.
    CollisionGrid& collisionGrid() { return *collisions; }

protected:
    // Ticks every child once, from a random start to the end and then back down to the start.
    void tickChildrenFromRandomStart(float step);
    // Steps each child that coasts and needs nothing else at this tick (see CoastingChildren); adds every other child
    // to `rest`, in the tick's order. True when it stopped for a thread waiting for the lock.
    bool stepCoastingChildren(float step, size_t start, bool handOver, ChildSnapshot& rest);
    // Handles one child of the tick: ticks it, then lets a child that moves freely or must reparent leave.
    void tickChild(generic_object* child, float step);
    // Destroys (while the galaxy is torn down) or hands to the parent every child, last first.
    void emptyOnDeath(bool silent, bool tearingDown);

private:
    void loadStats(SaveFileReader& in);
    void rebuildOldMasks(int version);
    void updateMasks();
    void evaluateContest(ObjectOwner* e, unsigned present);

    std::atomic<unsigned> presenceMask{0}, militaryMask{0}, planetMask{0}, contestedMask{0}, exploredMask{0},
        blockadedMask{0}, scoutingMask{0};
    unsigned char empireCursor = 0; // the empire whose contest the next tick evaluates
    std::atomic<float> tickCost{0};
    size_t coastedLastTick = 0;
    size_t coastingLastTick = 0; // children that left the last tick coasting (whether stepped here or not)
    std::unique_ptr<CollisionGrid> collisions;
    std::vector<EffectValue> effects;
    std::set<std::wstring> tags;
};
