// A galaxy of bare bodies for the view benches, on the null driver with a 1024 x 768 screen: a 32 x 32 grid of
// systems 3,000 units apart, 50 bodies in each (a 10 x 5 block about the system's centre), every body with its
// graphics in its system's render group and every group under the galaxy's, as the game hangs them; a camera to
// look from.
#pragma once

#include <irrlicht/irrlicht.h>

#include <vector>

#include "app/app_state.h"
#include "app/process_state.h"
#include "foundation/foundation_state.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/resources/resource_registry.h"
#include "universe/galaxy.h"
#include "universe/universe_state.h"

namespace benchgrid {

constexpr int gridSide = 32;
constexpr int bodiesPerSystem = 50;
constexpr float spacing = 3000.f;

class Body : public generic_object {
public:
    Body() : generic_object(nullptr, nullptr, nullptr, 0) {}
};

struct GridGalaxy {
    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ICameraSceneNode* camera = nullptr;
    objGalaxy* galaxy = nullptr;
    renderGroup* galaxyGroup = nullptr;

    GridGalaxy()
    {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.WindowSize = {1024, 768};
        parameters.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(parameters);
        appState.engineDevice = device;
        initDeviceGlobals(device);
        loadGraphicsResources(); // the error material, which a system's icon and plane disc fall back on
        installUniverseGraphicsLink();
        foundationState.singleThreaded = true;
        galaxy = new objGalaxy();
        std::vector<solarSystem*> systems;
        for (int i = 0; i < gridSide * gridSide; ++i) {
            auto* system = new solarSystem();
            system->radius = 400.f;
            system->position = {(float(i % gridSide) - gridSide / 2.f) * spacing, 0,
                                (float(i / gridSide) - gridSide / 2.f) * spacing};
            system->setParent(galaxy);
            systems.push_back(system);
        }
        galaxy->finishSetup(false);
        universeState.currentGalaxy = galaxy;
        galaxyGroup = new renderGroup(galaxy);
        galaxy->setGraphics(galaxyGroup);
        for (solarSystem* system : systems) {
            auto* group = new renderGroup(system);
            system->setGraphics(group);
            group->getNode()->setParent(galaxyGroup->getNode()); // as the factory hangs it
            group->getNode()->setPosition(system->position);
            setRenderGroup(group, galaxyGroup);
            for (int s = 0; s < bodiesPerSystem; ++s) {
                const irr::core::vector3df offset(float(s % 10) * 30.f - 135.f, float(s % 3) * 10.f,
                                                  float(s / 10) * 30.f - 60.f);
                add(system, group, system->position + offset, offset);
            }
        }
        irr::scene::ISceneManager* scene = device->getSceneManager();
        camera = scene->addCameraSceneNode(nullptr, {0, 1, 0}, {0, 0, 0});
        camera->setNearValue(1.f);
        camera->setFarValue(2000000.f);
        scene->setActiveCamera(camera);
        renderState.orbitCamera.node = camera;
    }

    // A body of radius 2 at `at` (absolute) in `container`, its node at `offset` in the group's.
    graphicsObject* add(generic_object* container, renderGroup* group, const irr::core::vector3df& at,
                        const irr::core::vector3df& offset)
    {
        auto* body = new Body();
        body->radius = 2.f;
        body->position = at; // absolute: the parent makes it relative
        body->setParent(container);
        auto* g = new graphicsObject(body, device->getSceneManager()->addEmptySceneNode(group->getNode(), -1));
        g->radius = 2.f;
        g->getNode()->setPosition(offset);
        body->setGraphics(g);
        setRenderGroup(g, group);
        return g;
    }

    // The camera at `from` looking at `at`, the scene placed and the view frustum made for rays.
    void look(const irr::core::vector3df& from, const irr::core::vector3df& at)
    {
        camera->setPosition(from);
        camera->setTarget(at);
        device->getSceneManager()->getRootSceneNode()->OnAnimate(0);
        updateAbsolutePositions(device->getSceneManager()->getRootSceneNode());
        camera->OnRegisterSceneNode();
        camera->render();
    }

    static void updateAbsolutePositions(irr::scene::ISceneNode* node)
    {
        node->updateAbsolutePosition();
        for (irr::scene::ISceneNode* child : node->getChildren())
            updateAbsolutePositions(child);
    }
};

} // namespace benchgrid
