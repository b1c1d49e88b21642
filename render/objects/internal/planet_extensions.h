// Planet extensions: named add-on meshes on a planet's node, moons that circle it and rings that rest on it, each
// drawn with random sizes and a random material variant that are written back so the same planet looks the same
// after a save.
#pragma once
#include <irrlicht/irrArray.h>
#include <irrlicht/SMaterial.h>
#include <irrlicht/vector3d.h>

#include <string>

namespace irr::scene {
class IMesh;
class ISceneNode;
}
struct PlanetExtension;

// One extension definition. The meshes are grabbed while the definition lives.
struct habitat_extension {
    habitat_extension() = default;
    ~habitat_extension();
    habitat_extension(const habitat_extension&) = delete;
    habitat_extension& operator=(const habitat_extension&) = delete;

    void setMeshes(irr::scene::IMesh* nearMesh, irr::scene::IMesh* middle, irr::scene::IMesh* far);

    irr::scene::IMesh* mesh = nullptr;       // without one the definition adds nothing
    irr::scene::IMesh* middleMesh = nullptr; // null: no detail levels
    irr::scene::IMesh* farMesh = nullptr;    // null: two levels
    float nearThreshold = 0;
    float farThreshold = 0;
    irr::core::array<irr::video::SMaterial> materials; // the variants; may be empty
    int index = 0;          // a running number, the scene-node id of its nodes
    bool orbits = false;    // a moon circles the planet; a ring rests on it
    bool scales = false;    // the node is scaled by the drawn size
    bool compensates = false; // the planet node's scale is divided out of the extension's
    float orbitMin = 0, orbitMax = 0;
    float sizeMin = 0, sizeMax = 0;
    std::wstring name;
};

// The registry. Filled by the loading phase (one thread, before any planet is drawn) and emptied at teardown; in
// between, lookups from any thread only read it, since it is kept sorted as entries are added.
// A new definition under `name`, or null when that name is taken.
habitat_extension* createPlanetExtensionRegistry(const std::wstring& name);
// The registry index of `name`, -1 when absent.
int findPlanetExtension(const std::wstring& name);
// The definition at a registry index; null past the end.
habitat_extension* planetExtensionAt(int index);
// The registry slot for `name`, inserted (null) at its sorted place when absent.
habitat_extension*& findOrAddPlanetExtension(const std::wstring& name);
// Deletes every definition (teardown).
void clearPlanetExtensions();
int planetExtensionCount();

// Adds one extension node to `planetNode` and writes what was drawn to `out` (index -1 when nothing was added). A
// value `a`, `b` or `speed` of 0 or less, and a `variant` below 0, ask for a random choice. Under the render lock.
void addPlanetExtension(irr::scene::ISceneNode* planetNode, const habitat_extension* definition,
                        PlanetExtension& out, float a, float b, float speed, int variant);

// A moon's orbit: its radius R around the planet's node and its speed (`speed` 0 or less: 0.001 / R^1.5).
struct MoonOrbit {
    float radius;
    float speed;
};
MoonOrbit moonOrbit(const irr::core::vector3df& planetScale, float a, float speed, bool compensates);

// The built-in definitions "moon", "space_ring" and "natural_ring", each only when its name is free. After the
// graphics resources loaded.
void createBuiltInPlanetExtensions();
