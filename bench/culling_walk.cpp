// The frame's walk over render groups on the null driver: 1,024 systems' culling nodes (a 32 x 32 grid, 3,000 units
// apart) of 40 shown icons each (drawn with the far icons' batch) and one hidden light, seen from one corner so that
// part of the systems are in view (argument 25), from above them all (100), or looking away (0). The time column is the scene's animation and
// registration (drawAll on the null driver) per frame; `systems_walked` counts the systems whose children registered
// in the last frame.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include "render/nodes/billboard_node.h"
#include "render/objects/system_culling_node.h"

using namespace irr;

namespace {

constexpr int gridSide = 32;
constexpr int iconsPerSystem = 40;
constexpr float spacing = 3000.f;

// Counts the registrations that reach it, as an icon would register.
class CountedIcon : public scene::ISceneNode {
public:
    CountedIcon(scene::ISceneNode* parent, scene::ISceneManager* manager, u32& counter)
        : ISceneNode(parent, manager, -1), registered(counter)
    {
    }
    void OnRegisterSceneNode() override
    {
        ++registered;
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override {}
    const core::aabbox3df& getBoundingBox() const override { return box; }

private:
    u32& registered;
    core::aabbox3df box{-5, -5, -5, 5, 5, 5};
};

void BM_CullingWalk(benchmark::State& state)
{
    SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_NULL;
    parameters.WindowSize = {1024, 768};
    parameters.LoggingLevel = ELL_NONE;
    IrrlichtDevice* device = createDeviceEx(parameters);
    scene::ISceneManager* scene = device->getSceneManager();
    u32 registered = 0;
    video::SMaterial iconMaterial;
    iconMaterial.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    iconMaterial.Lighting = false;
    for (int i = 0; i < gridSide * gridSide; ++i) {
        auto* system = new SystemCullingNode(scene, nullptr);
        system->setPosition({(i % gridSide) * spacing, 0, (i / gridSide) * spacing});
        system->setRadius(1000);
        for (int k = 0; k < iconsPerSystem; ++k) {
            scene::CBillboardNode* icon =
                scene::addBillboardNode(scene, system, core::dimension2df(50, 50), {float(k * 20 - 400), 0, 0});
            icon->getMaterial(0) = iconMaterial;
            icon->setBatchMaterial(&iconMaterial); // drawn with the far icons' batch, as in the galaxy
        }
        new CountedIcon(system, scene, registered); // one counted engine node per system
        scene->addLightSceneNode(system)->setVisible(false);
        system->drop();
    }
    const int inView = int(state.range(0));
    const float side = gridSide * spacing;
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode();
    camera->setFarValue(inView == 100 ? 1e6f : 40000.f);
    if (inView == 0) {
        camera->setPosition({side / 2, 5000, -50000});
        camera->setTarget({side / 2, 5000, -100000}); // looking away
    } else if (inView == 25) {
        camera->setPosition({-2000, 12000, -2000});
        camera->setTarget({side / 4, 0, side / 4});
    } else {
        camera->setPosition({side / 2, 60000, side / 2 - 1});
        camera->setTarget({side / 2, 0, side / 2});
    }
    u32 frame = 0;
    for (auto _ : state) {
        registered = 0;
        device->getTimer()->setTime(frame += 16);
        scene->drawAll();
    }
    state.counters["systems_walked"] = registered;
    device->drop();
}
BENCHMARK(BM_CullingWalk)->Arg(0)->Arg(25)->Arg(100)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
