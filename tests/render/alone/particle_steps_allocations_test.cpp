// A particle system's steps and draws allocate nothing once its sub-systems have started: 200 frames of a
// two-material emitter with size and colour curves and a sub-system, counted by this program's own operator new.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "foundation/random.h"
#include "render/particles/IParticleStage.h"
#include "render/particles/IParticleSystemGenerator.h"
#include "render/render_state.h"
#include "tests/support/counted_new.h"

namespace {

using namespace irr;

// Runs an emitter and its sub-system on a device with the null driver, so the update and draw code
// runs without a window. Both descriptors get the same settings from fill, a warm-up lets the
// buffers grow, and the allocation counter is then compared around the measured frames.
void fill(ps::ParticleSystemDescriptor& d)
{
    d.spawn = {0.01f, 0.02f};
    d.spread = 6;
    d.speed = {10, 11};
    d.life = {0.5f, 0.8f};
    d.materials = {{L"smoke", {}}, {L"dust", {}}};
    d.sizeKeys.setKeyPoint(0, {1, 2});
    d.sizeKeys.setKeyPoint(0.45f, {2, 4});
    d.sizeKeys.setKeyPoint(1, {15, 25});
    // Colours are ARGB with alpha first: clear at the start, opaque black halfway, clear again at
    // the end.
    d.colourKeys.setKeyPoint(0, {video::SColor(0x00FFFF00), video::SColor(0x00FFC800)});
    d.colourKeys.setKeyPoint(0.5f, {video::SColor(0xFF000000), video::SColor(0xFF000000)});
    d.colourKeys.setKeyPoint(1, {video::SColor(0), video::SColor(0)});
}

TEST(ParticleFrames, StepsAndDrawsAllocateNothingOnceRunning)
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    initDeviceGlobals(device);
    // A fixed seed, so that the random draws repeat from run to run.
    mtSeed(threadRandom(), 5);
    scene::ISceneManager* scene = device->getSceneManager();
    scene->addCameraSceneNode(nullptr, {0, 0, -50}, {0, 0, 0});
    ps::CreationParameters parameters;
    parameters.sceneManager = scene;
    ps::IParticleSystemGenerator* generator = ps::createParticleSystemGenerator(parameters);
    fill(*generator->getOrCreate(L"thrust", true));
    fill(*generator->getOrCreate(L"trail", true));
    generator->getOrCreate(L"thrust", false)->subSystems = {{L"trail", 1e30f, 0}};
    auto* stage = new ps::CCustomParticleStage;
    ps::IParticleSystem* system = generator->create(L"thrust", 1e30f, stage, nullptr, 0);
    // The creator's own reference is given up before the check, so the stage is not leaked when
    // create fails.
    stage->drop();
    ASSERT_NE(system, nullptr);
    video::IVideoDriver* driver = device->getVideoDriver();
    auto frame = [&](int n) {
        // False at every 50th frame, so the counted loop covers both values: 4 of its 200 frames,
        // n = 0, 50, 100 and 150, pass false.
        system->update(0.016f, n % 50 != 0);
        driver->beginScene();
        scene->drawAll();
        driver->endScene();
    };
    for (int n = 0; n < 100; ++n) // the sub-system starts, the scene's lists reach their size
        frame(n);
    const size_t before = qvtest::allocations.load();
    for (int n = 0; n < 200; ++n)
        frame(n);
    EXPECT_EQ(qvtest::allocations.load() - before, 0u);
    // Without these checks a system that had died out would pass the zero count with nothing to
    // step.
    EXPECT_GT(generator->statistics().liveParticles, 50u);
    EXPECT_EQ(generator->statistics().liveSystems, 2u);
    system->stop();
    generator->drop();
    initDeviceGlobals(nullptr);
    device->drop();
}

} // namespace
