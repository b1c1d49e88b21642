// The per-frame sound work allocates nothing once its sounds play: 100 frames of the listener following the camera
// and the upkeep of an object's sounds on OpenAL's null backend, counted by this program's own operator new.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "audio/internal/CSoundDevice.h"
#include "audio/internal/object_sounds_service.h"
#include "render/render_state.h"
#include "render/object_sounds.h"
#include "render/objects/graphics_object.h"
#include "tests/support/counted_new.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_registry.h"

namespace {

using namespace irr;

TEST(ObjectSoundFrames, ListenerAndSoundUpkeepAllocateNothing)
{
    IrrlichtDevice* device = createDevice(video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    initDeviceGlobals(device);
    auto* sound = new audio::CSoundDevice(nullptr);
    sound->setVolume(1);
    audio::audioState.soundDevice = sound;
    ObjectSoundLink* soundsBefore = objectSounds.get();
    installObjectSounds();
    // The default content's looping rumble (the tests run in the build folder, beside the content).
    audio::ISoundSource* rumble = sound->loadSound(L"Sounds/Ships/ship_rumble.wav");
    ASSERT_NE(rumble, nullptr);

    auto* object = new qvtest::CountingObject();
    auto* g = new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1));
    object->setGraphics(g);
    ASSERT_NE(g->addSoundToObject(rumble, true), nullptr);
    auto frame = [&](int n) {
        const core::vector3df camera(float(n), 10.f, -50.f);
        sound->setListener(camera, {0, 0, 0}, {0, 0, 0}, {0, 1, 0});
        g->getNode()->setPosition({float(n % 7), 0.f, 0.f});
        g->getNode()->updateAbsolutePosition();
        g->updateObjectSounds();
    };
    frame(0); // the first upkeep starts the paused sound
    const size_t before = qvtest::allocations.load();
    for (int n = 1; n <= 100; ++n)
        frame(n);
    EXPECT_EQ(qvtest::allocations.load(), before);
    EXPECT_EQ(g->getSounds().size(), 1u) << "the rumble played on";

    g->remove(true);
    object->kill(true);
    clearObjectRegistry();
    rumble->drop();
    objectSounds.install(soundsBefore);
    audio::audioState.soundDevice = nullptr;
    sound->stopAllSounds();
    sound->drop();
    initDeviceGlobals(nullptr);
    device->drop();
}

} // namespace
