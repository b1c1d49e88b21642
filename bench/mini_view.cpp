// The mini view's rebuild of one system of 200 objects (a star, 20 planets on orbits and 179 ships), on the null
// driver. The rebuild holds the system's lock from start to end, so its time per call is the time other threads
// wait for that system while a script updates the view.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <cmath>
#include <memory>
#include <vector>

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "gui/mini_view.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"
#include "universe/star.h"

using namespace irr;

namespace {

class Body : public generic_object {
public:
    // Passes the mover on to generic_object and leaves its other arguments null or 0; a ship
    // passes nullptr here and so has no mover at all.
    Body(int objectKind, std::unique_ptr<MoveHandler> moveHandler)
        : generic_object(std::move(moveHandler), nullptr, nullptr, 0), kind(objectKind)
    {
    }
    int getKind() const override { return kind; }
    int kind;
};

// The constructor builds the whole scene and the destructor takes it down in roughly reverse
// order, because the device globals and the player empire are process-wide and must not outlive
// one instance.
struct BenchSystem {
    IrrlichtDevice* device = nullptr;
    empire* player = nullptr;
    solarSystem* system = nullptr;
    std::vector<generic_object*> objects;
    gui::MiniView* view = nullptr;

    BenchSystem()
    {
        SIrrlichtCreationParameters parameters;
        parameters.DriverType = video::EDT_NULL;
        parameters.WindowSize = {1280, 1024};
        parameters.LoggingLevel = ELL_NONE;
        device = createDeviceEx(parameters);
        initDeviceGlobals(device);
        player = new empire();
        player->seeAll.store(true);
        setPlayerEmpire(player);
        system = new solarSystem();
        system->radius = 400;
        add(new objStar(), {0, 0, 0}, 10);
        for (int i = 0; i < 20; ++i) {
            auto mover = std::make_unique<MobileMover>();
            mover->setParked(true);
            // This reference stays usable after the mover is moved into the Body, since moving a
            // unique_ptr hands over ownership without relocating the mover.
            OrbitOtherMover& orbit = *mover->getOrbit();
            orbit.active = true;
            // Equal axes make each orbit a circle, from 30 for the first planet to 30 + 18 * 19 =
            // 372 for the last, inside the system's radius of 400.
            orbit.widthAxis = orbit.depthAxis = 30.f + 18.f * float(i);
            const float a = float(i) * 0.7f;
            add(new Body(kindPlanet, std::move(mover)), {orbit.widthAxis * std::cos(a), 0, orbit.depthAxis * std::sin(a)},
                3)->name = L"Planet";
        }
        // Rows of 40 ships, 15 apart in x and 25 in z: ship 45 is at x = 5 * 15 - 300 = -225, z =
        // 25 - 60 = -35. Every third ship has radius 0.5, the others 2.
        for (int i = 0; i < 179; ++i)
            add(new Body(kindHulled, nullptr), {float(i % 40) * 15.f - 300.f, 0, float(i / 40) * 25.f - 60.f},
                i % 3 ? 2.f : 0.5f);
        view = gui::addMiniView(device->getGUIEnvironment(), core::recti(1000, 266, 1240, 506), nullptr, -1);
        view->setObject(system);
    }
    // The view goes first because it was given the system, and the device last because the scene
    // nodes and GUI environment belong to it.
    ~BenchSystem()
    {
        view->remove();
        view->drop();
        for (generic_object* object : objects) {
            object->getGraphics()->remove(true);
            object->kill(true);
        }
        system->kill(true);
        clearObjectRegistry();
        setPlayerEmpire(nullptr);
        delete player;
        initDeviceGlobals(nullptr);
        device->drop();
    }
    // Also records the object in the list the destructor walks, so anything put in the system by
    // another route would miss that cleanup. Returns the object so that the caller can name it.
    generic_object* add(generic_object* object, const core::vector3df& at, float radius)
    {
        object->setParent(system);
        object->position = at;
        object->radius = radius;
        object->setGraphics(new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1)));
        objects.push_back(object);
        return object;
    }
};

void MiniViewUpdate(benchmark::State& state)
{
    // Built outside the timed loop, so setup is not measured. The library may call this function
    // several times while it settles on an iteration count, each time with a new scene.
    BenchSystem bench;
    for (auto _ : state)
        bench.view->update();
    // Read after the loop, so both counts describe the last rebuild.
    state.counters["items"] = double(bench.view->itemCount());
    state.counters["orbits"] = double(bench.view->orbitCount());
}
BENCHMARK(MiniViewUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
