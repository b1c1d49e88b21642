// Graphics objects of universe objects: the least that objects call (counting, visibility, fleet icons, render
// groups). The scene nodes behind them come with the rendering subsystem.
#pragma once
#include <atomic>

class generic_object;

// One object's graphics, counted with interlocked operations. Shown or hidden as the object docks and undocks.
class graphicsObject {
public:
    virtual ~graphicsObject() = default;

    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    // True when this released the last reference (the owner then destroys it).
    bool drop() { return references.fetch_sub(1, std::memory_order_acq_rel) == 1; }

    virtual bool isMesh() const { return false; }
    virtual bool isRenderGroup() const { return false; }

    std::atomic<bool> visible{true};
    bool tornDown = false;

private:
    std::atomic<int> references{0};
};

// The mesh of a ship, planet or comet, with its graphic extensions.
class gfxMesh : public graphicsObject {
public:
    bool isMesh() const override { return true; }
    int fleetIcons = 0; // `fleet_icon` extensions
};

// The graphics of a system or the galaxy: the group its objects' graphics attach to.
class renderGroup : public graphicsObject {
public:
    bool isRenderGroup() const override { return true; }
    float radius = 0; // the system's: what the group culls by
};

// A star's corona, in the star's colour and brightness.
class starNode : public graphicsObject {
public:
    unsigned colour = 0; // ARGB
    float brightness = 1;
};

// Installs the universe's view of graphics (start-up).
void installUniverseGraphicsLink();
