// The built-in planet extensions: moons, an artificial ring and a natural ring, from the loaded resources.
#include <irrlicht/irrlicht.h>

#include <string>

#include "render/objects/internal/planet_extensions.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

scene::IMesh* frameOf(const ModelRef* model)
{
    scene::IAnimatedMesh* mesh = model ? model->getMesh() : nullptr;
    if (!mesh)
        mesh = renderState.resources.errorModel.getMesh();
    return mesh ? mesh->getMesh(0) : nullptr;
}

scene::IMesh* modelMesh(const wchar_t* name) { return frameOf(findModel(name)); }

// `prefix` followed by first, first + 1, ... while a material of that name is loaded.
void addNumberedMaterials(habitat_extension& d, const std::wstring& prefix, int first)
{
    for (int i = first;; ++i) {
        const video::SMaterial* material = findLoadedMaterial(prefix + std::to_wstring(i));
        if (!material)
            return;
        d.materials.push_back(*material);
    }
}

void makeMoon()
{
    habitat_extension* d = createPlanetExtensionRegistry(L"moon");
    if (!d)
        return;
    d->setMeshes(modelMesh(L"sphereHi"), modelMesh(L"sphereMd"), modelMesh(L"sphereLo"));
    d->nearThreshold = 0.00125f;
    d->farThreshold = 0.02f;
    d->orbits = d->scales = d->compensates = true;
    d->orbitMin = 1.5f;
    d->orbitMax = 2.5f;
    d->sizeMin = 0.5f;
    d->sizeMax = 0.75f;
    addNumberedMaterials(*d, L"moon_", 1);
}

void makeSpaceRing()
{
    if (habitat_extension* d = createPlanetExtensionRegistry(L"space_ring"))
        d->setMeshes(modelMesh(L"spaceRing"), nullptr, nullptr);
}

// The ring model's detail chain gives the middle and far meshes: each switch at the distance of the model before it.
void makeNaturalRing()
{
    habitat_extension* d = createPlanetExtensionRegistry(L"natural_ring");
    if (!d)
        return;
    const ModelRef* ring = findModel(L"planet_ring");
    const ModelRef* middle = ring ? ring->lodModel : nullptr;
    const ModelRef* far = middle ? middle->lodModel : nullptr;
    d->setMeshes(frameOf(ring), middle ? frameOf(middle) : nullptr, far ? frameOf(far) : nullptr);
    if (middle)
        d->nearThreshold = ring->lodDistance;
    if (far)
        d->farThreshold = middle->lodDistance;
    addNumberedMaterials(*d, L"planet_ring_tex", 0);
    if (d->materials.empty() && errorMaterial())
        d->materials.push_back(*errorMaterial());
}

} // namespace

void createBuiltInPlanetExtensions()
{
    makeMoon();
    makeSpaceRing();
    makeNaturalRing();
}
