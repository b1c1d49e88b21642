// The galaxy: the root of the object tree, its systems in two spatial trees, and the processing workers.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "foundation/oct_tree.h"
#include "foundation/quad_tree.h"
#include "universe/solar_system.h"
#include "universe/system_processing.h"

class ExploreContext;

// A system and its weight for a search context.
struct sysWeightPair {
    solarSystem* system;
    float weight;
};

// Called when a galaxy has finished its set-up: the map script's "createEnvironment" with the corners of the box
// around all systems. Installed by the script side; null (no map module) does nothing.
using GalaxyEnvironmentHook = void (*)(const irr::core::vector3df& minCorner, const irr::core::vector3df& maxCorner);
extern GalaxyEnvironmentHook galaxyEnvironmentHook;

// Script type `Galaxy`, kind 6; itself a system (lock, stats, tags, effects) whose frame is absolute. Its
// children are the systems, first and in creation order, then the objects in deep space. Deep-space objects are
// guarded by the galaxy's own system lock. One galaxy per session.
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
    void tick(float dt) override;
    // Stops the workers first (resuming them when paused), then destroys every child.
    void kill(bool silent) override;

    unsigned getSystemCount() const { return unsigned(systems.size()); }
    // Null for an index at or past the count.
    solarSystem* getSystem(unsigned index) const { return index < systems.size() ? systems[index] : nullptr; }

    // Made by a map script (separate = true: overlapping systems are pushed apart), loaded or received (false):
    // sizes and fills both trees, then runs the environment hook.
    void finishSetup(bool separate);
    // The best `count` systems by exploration weight above the threshold, best first.
    std::vector<sysWeightPair> findBestSystems(ExploreContext* context, unsigned count, float threshold);
    // Makes a system with `make` (under the galaxy's lock), enters it in the trees and, when workers exist, gives
    // it to a random worker. Returns the system or null.
    solarSystem* createSystem(const std::function<solarSystem*(objGalaxy&)>& make);

    std::vector<std::unique_ptr<ThreadInfo>>& getWorkers() { return workers; }
    const quad_tree<generic_object>& getQuadTree() const { return systemQuadTree; }
    const OctTree<generic_object>& getOctTree() const { return systemOctTree; }

private:
    void tickWithoutWorkers(float step);
    void tickDeepSpace(float step);
    void offerToSystems(generic_object* child);
    void stopWorkers();
    void separateSystems();
    void enterTrees(solarSystem* system);

    std::vector<solarSystem*> systems; // no references of their own: the children array holds them
    std::vector<std::unique_ptr<ThreadInfo>> workers;
    OctTree<generic_object> systemOctTree;
    quad_tree<generic_object> systemQuadTree;
};
