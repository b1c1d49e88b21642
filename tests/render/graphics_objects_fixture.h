// Graphics objects over real universe objects on the null driver: a galaxy of two systems with their render groups,
// the real graphics link installed, and a check that no object outlives its test.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "app/session_state.h"
#include "foundation/random.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"
#include "universe/universe_state.h"

namespace qvtest {

class GraphicsObjects : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        registerThreadRandom();
        universeState.galaxyTearingDown.store(false);
        setGameTime(0);
        ASSERT_EQ(registeredObjectCount(), 0u);
        loadGraphicsResources();
        loadBuiltInSpheres();
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        setRenderGroupClock(clock);
        galaxy = new objGalaxy();
        graphicsLink->createSystemGraphics(galaxy);
        for (float x : {0.f, 1000.f}) {
            auto* system = new solarSystem();
            system->radius = 100.f;
            system->position = {x, 0, 0};
            system->setParent(galaxy);
            graphicsLink->createSystemGraphics(system);
            systems.push_back(system);
        }
        renderState.orbitCamera.position = {0, 0, 0};
        renderState.orbitCamera.screenScale = 1e9f; // every mesh near enough to be drawn, so the distance rule decides
    }
    void TearDown() override
    {
        universeState.galaxyTearingDown.store(true);
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
        EXPECT_EQ(viewedRenderGroup(), nullptr) << "the galaxy's group went with it";
        EXPECT_EQ(registeredObjectCount(), 0u) << "an object outlived its test";
        clearObjectRegistry();
        graphicsLink.install(previousLink);
        setRenderGroupClock(nullptr);
        RenderTest::TearDown();
    }

    // An object in the system with a mesh of the given radius; the world and the graphics field hold it.
    generic_object* addMesh(solarSystem* system, const irr::core::vector3df& at, float radius)
    {
        auto* object = new CountingObject();
        object->position = at;
        object->setParent(system);
        gfxMesh* mesh = gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
        mesh->radius = radius;
        object->setGraphics(mesh);
        return object;
    }
    static gfxMesh& meshOf(generic_object* object) { return *static_cast<gfxMesh*>(object->getGraphics()); }
    static renderGroup* groupOf(solarSystem* system) { return static_cast<renderGroup*>(system->getGraphics()); }
    // A second of real time passes between frames, so every system group is due for its full update.
    static void frame()
    {
        frameClock += 1000;
        viewedRenderGroup()->update();
    }
    static unsigned clock() { return frameClock; }
    static inline unsigned frameClock = 0;

    objGalaxy* galaxy = nullptr;
    std::vector<solarSystem*> systems;
    GraphicsLink* previousLink = nullptr;
};

} // namespace qvtest
