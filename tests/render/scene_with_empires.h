// A galaxy with its render group on the null driver, beside Red, Blue and Green: for tests of what the viewing
// empire sees drawn.
#pragma once
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include "render/render_state.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/object_factory.h"
#include "render/resources/resource_registry.h"
#include "tests/empire/empires_in_universe.h"
#include "universe/graphics_link.h"
#include "universe/universe_state.h"

namespace qvtest {

class SceneWithEmpires : public EmpiresInUniverse {
protected:
    void SetUp() override
    {
        EmpiresInUniverse::SetUp();
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        loadGraphicsResources();
        loadBuiltInSpheres();
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        setActiveEmpire(red);
        galaxy = new objGalaxy();
        graphicsLink->createSystemGraphics(galaxy);
    }
    void TearDown() override
    {
        universeState.galaxyTearingDown.store(true);
        galaxy->kill(true);
        galaxy = nullptr;
        universeState.galaxyTearingDown.store(false);
        graphicsLink.install(previousLink);
        setActiveEmpire(nullptr);
        setPlayerEmpire(nullptr);
        EmpiresInUniverse::TearDown();
        unloadGraphicsResources();
        initDeviceGlobals(nullptr);
        device->drop();
    }

    // A system of radius `radius` at `at` with its render group.
    solarSystem* addSystem(const irr::core::vector3df& at, float radius)
    {
        auto* system = new solarSystem();
        system->radius = radius;
        system->position = at;
        system->setParent(galaxy);
        graphicsLink->createSystemGraphics(system);
        return system;
    }
    // Gives `object` (inside a system) a mesh of radius 1 that its group counts and draws.
    static void giveMesh(generic_object* object)
    {
        gfxMesh* mesh = gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
        mesh->radius = 1.f;
        object->setGraphics(mesh);
    }

    irr::IrrlichtDevice* device = nullptr;
    GraphicsLink* previousLink = nullptr;
};

} // namespace qvtest
