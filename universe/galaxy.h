// The galaxy: the root of the object tree, its systems in two spatial trees, and the processing workers.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/oct_tree.h"
#include "foundation/quad_tree.h"
#include "foundation/system_lock.h"
#include "universe/deep_space.h"
#include "universe/solar_system.h"
#include "universe/system_processing.h"

class ExploreContext;

// A system and its weight for a search context.
struct sysWeightPair {
    solarSystem* system;
    float weight;
};

// Script type `Galaxy`, kind 6; itself a system (lock, stats, tags, effects) whose frame is absolute. Its
// children are the systems, first and in creation order, then the objects in deep space. The galaxy's own system
// lock guards its children array, its systems and their trees, and its statistics; each deep-space object is guarded
// and ticked by the deep-space cell it lies in (see deep_space.h). One galaxy per session.
class objGalaxy : public solarSystem {
public:
    explicit objGalaxy(unsigned uid = 0);
    ~objGalaxy() override;

    irr::core::vector3df& toAbsolute(irr::core::vector3df& out,
                                     const irr::core::vector3df& relative) const override;
    int getKind() const override;
    void setParent(generic_object* newParent) override;
    bool releaseChild(generic_object* child) override;
    void addChild(generic_object* child) override;
    void removeChild(generic_object* child) override;
    // Renews the systems' neighbour links, then ticks every deep-space object once with the step since the
    // galaxy's last tick, cell by cell, on this thread and on any processing thread that is free (without workers
    // it ticks the systems first, in order). Returns when the whole of deep space is done.
    void tick(float dt) override;
    // Stops the workers first (resuming them when paused), then destroys every child.
    void kill(bool silent) override;

    // For the galaxy's own threads while the list cannot change (set-up, the galaxy's lock, single-threaded code).
    unsigned getSystemCount() const { return unsigned(systems.size()); }
    // Null for an index at or past the count.
    solarSystem* getSystem(unsigned index) const { return index < systems.size() ? systems[index] : nullptr; }
    // For any thread, while systems are made or destroyed: the count, and the system at the index with one
    // reference added for the caller (null at or past the count). They take only the list's own small lock.
    unsigned countSystemsShared() const;
    solarSystem* grabSystemShared(unsigned index) const;

    // Made by a map script (separate = true: overlapping systems are pushed apart), loaded or received (false):
    // sizes and fills both trees, then runs the environment hook.
    void finishSetup(bool separate);
    // The best `count` systems by exploration weight above the threshold, best first.
    std::vector<sysWeightPair> findBestSystems(ExploreContext* context, unsigned count, float threshold);
    // Makes a system with `make` (under the galaxy's lock), enters it in the trees and, when workers exist, gives
    // it to a random worker. Returns the system or null.
    solarSystem* createSystem(const std::function<solarSystem*(objGalaxy&)>& make);

    std::vector<std::unique_ptr<ThreadInfo>>& getWorkers() { return workers; }
    // The workers' shared queue; null until processing starts.
    ProcessingSchedule* getSchedule() const { return schedule.get(); }
    void setSchedule(std::unique_ptr<ProcessingSchedule> s);
    DeepSpace& deepSpace() { return space; }
    const DeepSpace& deepSpace() const { return space; }
    // The systems at the head of the children array (the siblings of a system's neighbour links). Under the
    // galaxy's lock.
    std::span<generic_object* const> systemChildren() const { return {children.data(), systems.size()}; }
    // Each object in deep space, visited under the galaxy's lock (its children array: the object cannot leave deep
    // space meanwhile) and its cell's lock (the galaxy's tick moves objects between cells). Not on a thread that
    // ticks deep space.
    template <class Visit>
    void forEachInDeepSpace(Visit&& visit)
    {
        SystemLockGuard hold(this);
        for (size_t i = systems.size(); i < children.size(); ++i) {
            generic_object* object = children[i];
            for (;;) {
                SystemLockable* cell = object->enclosingSystem();
                SystemLockGuard holdCell(cell == this ? nullptr : cell, true);
                if (object->enclosingSystem() != cell)
                    continue;
                visit(*object);
                break;
            }
        }
    }
    const quad_tree<generic_object>& getQuadTree() const { return systemQuadTree; }
    const OctTree<generic_object>& getOctTree() const { return systemOctTree; }

private:
    void tickSystemsInline(float step);
    void renewSystemLinks();
    void tickDeepSpace(float step);
    void stopWorkers();
    void separateSystems();
    void enterTrees(solarSystem* system);
    void addSystemChild(solarSystem* system);
    void removeSystemChild(solarSystem* system);
    void removeDeepSpaceChild(generic_object* child);

    std::vector<solarSystem*> systems; // no references of their own: the children array holds them
    // Guards `systems` against readers on other threads as it grows or shrinks (writers also hold the galaxy's
    // lock). A leaf: nothing else is taken while it is held.
    mutable std::mutex systemListLock;
    std::vector<std::unique_ptr<ThreadInfo>> workers;
    std::unique_ptr<ProcessingSchedule> schedule;
    DeepSpace space;
    std::vector<DeepSpaceCell*> roundCells; // the galaxy thread's list of busy cells, kept between ticks
    OctTree<generic_object> systemOctTree;
    quad_tree<generic_object> systemQuadTree;
};
