// Picking along a ray over a large galaxy on the null driver: 1,024 systems (a 32 x 32 grid, 3,000 units apart) of
// 50 objects each and 14,000 objects in deep space between them, the galaxy's group holding the systems and deep
// space as the game's does. `BM_GalaxyPick`: one pick along the ray through the screen's centre, zoomed in (800
// units from a system at the grid's corner) and zoomed out (400,000 units above the centre); with argument `remade`
// each pick first finds its index stale (as after a deep-space update) and makes it again. `BM_GalaxyPickEveryChild`
// offers every child of the galaxy in order instead, as the pick did before it had an index. The time column is
// microseconds per pick.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <random>
#include <vector>

#include "app/process_state.h"
#include "render/device_globals.h"
#include "render/objects/graphics_object.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/resources/resource_registry.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"

using namespace irr;

namespace {

constexpr int gridSide = 32;
constexpr int objectsPerSystem = 50;
constexpr int deepSpaceObjects = 14000;
constexpr float spacing = 3000.f;

class Body : public generic_object {
public:
    Body() : generic_object(nullptr, nullptr, nullptr, 0) {}
};

struct PickGalaxy {
    IrrlichtDevice* device = nullptr;
    scene::ICameraSceneNode* camera = nullptr;
    renderGroup* galaxyGroup = nullptr;
    graphicsObject* lastInDeepSpace = nullptr;

    PickGalaxy()
    {
        SIrrlichtCreationParameters parameters;
        parameters.DriverType = video::EDT_NULL;
        parameters.WindowSize = {1024, 768};
        parameters.LoggingLevel = ELL_NONE;
        device = createDeviceEx(parameters);
        engineDevice = device;
        initDeviceGlobals(device);
        loadGraphicsResources(); // the error material, which a system's icon and plane disc fall back on
        installUniverseGraphicsLink();
        singleThreaded = true;
        scene::ISceneManager* scene = device->getSceneManager();
        auto* galaxy = new objGalaxy();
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
        currentGalaxy = galaxy;
        galaxyGroup = new renderGroup(galaxy);
        galaxy->setGraphics(galaxyGroup);
        for (solarSystem* system : systems) {
            auto* group = new renderGroup(system);
            system->setGraphics(group);
            group->getNode()->setParent(galaxyGroup->getNode()); // as the factory hangs it
            group->getNode()->setPosition(system->position);
            setRenderGroup(group, galaxyGroup);
            for (int s = 0; s < objectsPerSystem; ++s) {
                const core::vector3df offset(float(s % 10) * 30.f - 135.f, float(s % 3) * 10.f,
                                             float(s / 10) * 30.f - 60.f);
                add(system, group, system->position + offset, offset);
            }
        }
        // Deep space: scattered over the grid, made after the systems' objects as ships leave systems.
        std::mt19937 random(55);
        std::uniform_real_distribution<float> across(-gridSide / 2.f * spacing, gridSide / 2.f * spacing);
        std::uniform_real_distribution<float> height(-200.f, 200.f);
        for (int i = 0; i < deepSpaceObjects; ++i) {
            const core::vector3df at(across(random), height(random), across(random));
            lastInDeepSpace = add(galaxy, galaxyGroup, at, at);
        }
        camera = scene->addCameraSceneNode(nullptr, {0, 1, 0}, {0, 0, 0});
        camera->setNearValue(1.f);
        camera->setFarValue(2000000.f);
        scene->setActiveCamera(camera);
        orbitCamera.node = camera;
    }

    graphicsObject* add(generic_object* container, renderGroup* group, const core::vector3df& at,
                        const core::vector3df& offset)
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

    core::line3df look(const core::vector3df& from, const core::vector3df& at)
    {
        camera->setPosition(from);
        camera->setTarget(at);
        orbitCamera.position = from;
        device->getSceneManager()->getRootSceneNode()->OnAnimate(0);
        updateAbsolutePositions(device->getSceneManager()->getRootSceneNode());
        camera->OnRegisterSceneNode(); // the view frustum for the ray
        camera->render();
        return device->getSceneManager()->getSceneCollisionManager()->getRayFromScreenCoordinates({512, 384},
                                                                                                  camera);
    }

    static void updateAbsolutePositions(scene::ISceneNode* node)
    {
        node->updateAbsolutePosition();
        for (scene::ISceneNode* child : node->getChildren())
            updateAbsolutePositions(child);
    }
};

PickGalaxy& pickGalaxy()
{
    static PickGalaxy galaxy;
    return galaxy;
}

core::line3df place(PickGalaxy& g, bool zoomedIn)
{
    const core::vector3df corner(-gridSide / 2.f * spacing, 0, -gridSide / 2.f * spacing);
    if (zoomedIn)
        return g.look(corner + core::vector3df(0, 500, -620), corner);
    return g.look({0, 400000, -1000}, {0, 0, 0});
}

RayPickQuery queryAlong(const core::line3df& ray)
{
    RayPickQuery query;
    query.start = ray.start;
    query.end = ray.end;
    query.tolerance = 1.f / 70.f;
    return query;
}

void BM_GalaxyPick(benchmark::State& state)
{
    PickGalaxy& g = pickGalaxy();
    const core::line3df ray = place(g, state.range(0) != 0);
    const bool remade = state.range(1) != 0;
    for (auto _ : state) {
        if (remade)
            setRenderGroup(g.lastInDeepSpace, g.galaxyGroup); // a child leaves and joins again: the index is stale
        RayPickQuery query = queryAlong(ray);
        g.galaxyGroup->pickRay(query);
        benchmark::DoNotOptimize(query.best);
    }
    state.counters["children"] = double(g.galaxyGroup->children.size());
    state.SetLabel(std::string(state.range(0) ? "zoomed in" : "zoomed out") + (remade ? ", index remade" : ""));
}

void BM_GalaxyPickEveryChild(benchmark::State& state)
{
    PickGalaxy& g = pickGalaxy();
    const core::line3df ray = place(g, state.range(0) != 0);
    for (auto _ : state) {
        RayPickQuery query = queryAlong(ray);
        for (graphicsObject* child : g.galaxyGroup->children)
            child->pickRay(query);
        benchmark::DoNotOptimize(query.best);
    }
    state.SetLabel(state.range(0) ? "zoomed in" : "zoomed out");
}

BENCHMARK(BM_GalaxyPick)->Args({1, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GalaxyPickEveryChild)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
