// The galaxy view's mouse work over 1,000 systems (a 32 x 32 grid, 3,000 units apart) of 50 ships each, on the
// null driver with a 1024 x 768 screen: one mouse-over step (the pick along the cursor ray through every render
// group, then the system search) and one box selection of the whole screen, each zoomed in (800 units from a
// system at the grid's corner) and zoomed out (400,000 units above the centre, every system beyond the selection
// range). The time column is microseconds per call; `selected` counts what the last box selected.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <chrono>
#include <memory>
#include <vector>

#include "app/process_state.h"
#include "controls/galaxy_view_input.h"
#include "foundation/system_lock.h"
#include "render/device_globals.h"
#include "render/objects/graphics_object.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/resources/resource_registry.h"
#include "render/view/selection.h"
#include "universe/current_galaxy.h"
#include "universe/galaxy.h"

using namespace irr;

namespace {

constexpr int gridSide = 32;
constexpr int shipsPerSystem = 50;
constexpr float spacing = 3000.f;

class Ship : public generic_object {
public:
    Ship() : generic_object(nullptr, nullptr, nullptr, 0) {}
};

// The cursor at the screen's centre, nothing of the GUI under it; the rest is the program's own.
class CentrePlatform : public GalaxyViewPlatform {
public:
    core::position2di cursor() const override { return {512, 384}; }
    bool overGuiElement(const core::position2di&) const override { return false; }
};

struct BenchGalaxy {
    IrrlichtDevice* device = nullptr;
    scene::ICameraSceneNode* camera = nullptr;
    CentrePlatform platform;

    BenchGalaxy()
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
        auto* galaxyGroup = new renderGroup(galaxy);
        galaxy->setGraphics(galaxyGroup);
        for (solarSystem* system : systems) {
            auto* group = new renderGroup(system);
            system->setGraphics(group);
            group->getNode()->setParent(galaxyGroup->getNode()); // as the factory hangs it
            group->getNode()->setPosition(system->position);
            setRenderGroup(group, galaxyGroup);
            for (int s = 0; s < shipsPerSystem; ++s) {
                auto* ship = new Ship();
                ship->radius = 2.f;
                const core::vector3df offset(float(s % 10) * 30.f - 135.f, float(s % 3) * 10.f,
                                             float(s / 10) * 30.f - 60.f);
                ship->position = system->position + offset; // absolute: the parent makes it relative
                ship->setParent(system);
                auto* g = new graphicsObject(ship, scene->addEmptySceneNode(group->getNode(), -1));
                g->radius = 2.f;
                g->getNode()->setPosition(offset);
                ship->setGraphics(g);
                setRenderGroup(g, group);
            }
        }
        camera = scene->addCameraSceneNode(nullptr, {0, 1, 0}, {0, 0, 0});
        camera->setNearValue(1.f);
        camera->setFarValue(2000000.f);
        scene->setActiveCamera(camera);
        orbitCamera.node = camera;
        installGalaxyViewPlatform(&platform);
    }

    void look(const core::vector3df& from, const core::vector3df& at)
    {
        camera->setPosition(from);
        camera->setTarget(at);
        device->getSceneManager()->getRootSceneNode()->OnAnimate(0);
        updateAbsolutePositions(device->getSceneManager()->getRootSceneNode());
        camera->OnRegisterSceneNode(); // the view frustum for the rays
        camera->render();
    }

    static void updateAbsolutePositions(scene::ISceneNode* node)
    {
        node->updateAbsolutePosition();
        for (scene::ISceneNode* child : node->getChildren())
            updateAbsolutePositions(child);
    }
};

BenchGalaxy& benchGalaxy()
{
    static BenchGalaxy galaxy;
    return galaxy;
}

void place(BenchGalaxy& g, bool zoomedIn)
{
    const core::vector3df corner(-gridSide / 2.f * spacing, 0, -gridSide / 2.f * spacing);
    if (zoomedIn)
        g.look(corner + core::vector3df(0, 500, -620), corner);
    else
        g.look({0, 400000, -1000}, {0, 0, 0});
}

void BM_UpdateMouseOver(benchmark::State& state)
{
    BenchGalaxy& g = benchGalaxy();
    place(g, state.range(0) != 0);
    for (auto _ : state) {
        updateMouseOver();
        benchmark::DoNotOptimize(hoveredObject());
    }
    state.SetLabel(state.range(0) ? "zoomed in" : "zoomed out");
}

void BM_BoxSelectWholeScreen(benchmark::State& state)
{
    BenchGalaxy& g = benchGalaxy();
    place(g, state.range(0) != 0);
    for (auto _ : state)
        boxSelect({0, 0}, {1023, 767});
    state.counters["selected"] = double(getSelectedObjectCount());
    state.SetLabel(state.range(0) ? "zoomed in" : "zoomed out");
    selectOnly(nullptr);
}

BENCHMARK(BM_UpdateMouseOver)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoxSelectWholeScreen)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
