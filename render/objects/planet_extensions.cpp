// Planet extensions: the registry of definitions and the nodes they add to planets.
#include "render/objects/internal/planet_extensions.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/random.h"
#include "render/render_state.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/objects/internal/extension_lod.h"
#include "render/objects/render_state.h"
#include "universe/habitation.h"

using namespace irr;

namespace {

using Entry = std::pair<std::wstring, habitat_extension*>;

// Sorted by name (16-bit code units compare the same as wchar_t here, for the names we make).
std::vector<Entry> registry;
std::atomic<int> runningIndex{0};

std::vector<Entry>::iterator lowerBound(const std::wstring& name)
{
    return std::lower_bound(registry.begin(), registry.end(), name,
                            [](const Entry& e, const std::wstring& n) { return e.first < n; });
}

void grabMesh(scene::IMesh* mesh)
{
    if (mesh)
        mesh->grab();
}

void dropMesh(scene::IMesh*& mesh)
{
    if (mesh)
        mesh->drop();
    mesh = nullptr;
}

// A value from a save file or a script: only a finite one above 0 is taken as given.
bool isGiven(float value) { return std::isfinite(value) && value > 0; }

// `given` when given, else a draw from [min, max).
float drawOr(float given, float min, float max) { return isGiven(given) ? given : min + randomf(max - min); }

} // namespace

habitat_extension::~habitat_extension()
{
    dropMesh(mesh);
    dropMesh(middleMesh);
    dropMesh(farMesh);
}

void habitat_extension::setMeshes(scene::IMesh* nearMesh, scene::IMesh* middle, scene::IMesh* far)
{
    grabMesh(nearMesh);
    grabMesh(middle);
    grabMesh(far);
    dropMesh(mesh);
    dropMesh(middleMesh);
    dropMesh(farMesh);
    mesh = nearMesh;
    middleMesh = middle;
    farMesh = far;
}

habitat_extension*& findOrAddPlanetExtension(const std::wstring& name)
{
    auto at = lowerBound(name);
    if (at == registry.end() || at->first != name)
        at = registry.insert(at, {name, nullptr});
    return at->second;
}

habitat_extension* createPlanetExtensionRegistry(const std::wstring& name)
{
    habitat_extension*& slot = findOrAddPlanetExtension(name);
    if (slot)
        return nullptr;
    slot = new habitat_extension();
    slot->name = name;
    slot->index = runningIndex.fetch_add(1);
    return slot;
}

int findPlanetExtension(const std::wstring& name)
{
    const auto at = lowerBound(name);
    return at != registry.end() && at->first == name ? int(at - registry.begin()) : -1;
}

habitat_extension* planetExtensionAt(int index)
{
    return index >= 0 && index < int(registry.size()) ? registry[size_t(index)].second : nullptr;
}

int planetExtensionCount() { return int(registry.size()); }

void clearPlanetExtensions()
{
    for (Entry& e : registry)
        delete e.second;
    registry.clear();
}

MoonOrbit moonOrbit(const core::vector3df& s, float a, float speed, bool compensates)
{
    float radius = s.X * a;
    if (compensates && s.X != 0 && s.Z != 0)
        radius *= (1.f / s.X + 1.f / s.Z) / 2.f;
    if (!isGiven(speed))
        speed = radius > 0 ? 0.001f / std::pow(radius, 1.5f) : 0.001f;
    return {radius, speed};
}

namespace {

// The planet's scale divided out when the definition asks for it (a zero axis is left alone).
core::vector3df baseScale(const habitat_extension& d, const core::vector3df& s)
{
    if (!d.compensates)
        return {1, 1, 1};
    return {s.X != 0 ? 1.f / s.X : 1.f, s.Y != 0 ? 1.f / s.Y : 1.f, s.Z != 0 ? 1.f / s.Z : 1.f};
}

scene::ISceneNode* addExtensionNode(scene::ISceneNode* planet, const habitat_extension& d, const core::vector3df& scale,
                                    PlanetExtension& out, int variant)
{
    scene::CMeshNode* node = scene::addMeshNode(planet->getSceneManager(), d.mesh, planet, d.index);
    node->setScale(scale);
    if (!d.materials.empty()) {
        out.variant = variant >= 0 ? variant : (rand15() / 4) % int(d.materials.size());
        // A saved variant from a definition that has fewer materials now must not read past them.
        node->getMaterial(0) = d.materials[u32(out.variant) % d.materials.size()];
    } else {
        out.variant = variant;
    }
    node->getMaterial(0).NormalizeNormals = true;
    return node;
}

void addDetailLevels(scene::ISceneNode* node, const habitat_extension& d, float f)
{
    if (!d.middleMesh)
        return;
    auto* levels = new LOD_Manager(f);
    if (d.farMesh)
        levels->setLevels(d.mesh, d.middleMesh, d.farMesh, d.nearThreshold, d.farThreshold);
    else
        levels->setLevels(d.mesh, d.middleMesh, d.nearThreshold);
    node->addAnimator(levels);
    levels->drop(); // the node keeps it
}

} // namespace

void addPlanetExtension(scene::ISceneNode* planetNode, const habitat_extension* d, PlanetExtension& out, float a,
                        float b, float speed, int variant)
{
    out = PlanetExtension{};
    if (!d || !d->mesh || !planetNode)
        return;
    out.extension = findPlanetExtension(d->name);
    const core::vector3df s = planetNode->getScale();
    core::vector3df scale = baseScale(*d, s);
    b = drawOr(b, d->sizeMin, d->sizeMax);
    const float f = d->scales ? b : 1.f;
    scale *= f;
    if (d->orbits) {
        a = drawOr(a, d->orbitMin, d->orbitMax);
        const MoonOrbit orbit = moonOrbit(s, a, speed, d->compensates);
        scene::ISceneNode* node = addExtensionNode(planetNode, *d, scale, out, variant);
        scene::ISceneNodeAnimator* circle = planetNode->getSceneManager()->createFlyCircleAnimator(
            core::vector3df(0, 0, 0), orbit.radius, orbit.speed, core::vector3df(0, 1, 0), randomf(1.f), 0.f);
        node->addAnimator(circle);
        circle->drop();
        addDetailLevels(node, *d, f);
        out.orbitFactor = a;
        out.orbitSpeed = orbit.speed;
    } else {
        scene::ISceneNode* node = addExtensionNode(planetNode, *d, scale, out, variant);
        // Half a unit toward the camera: the ring is drawn in front of the surface it lies on.
        auto* approach = new approachCam(0.5f);
        if (scene::IExtendedSceneNode* extended = scene::extendedNode(node))
            extended->setUserSettings(approach);
        approach->drop();
        addDetailLevels(node, *d, f);
    }
    out.size = b;
}
