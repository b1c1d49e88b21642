// The renderer's 3-D sounds: each call passes straight to the sound table or to the playing sound.
#include "audio/internal/object_sounds_service.h"

#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "audio/sound_registry.h"
#include "render/object_sounds.h"

namespace audio {
namespace {

// Forwards the renderer's calls to the sound table, the device or the sound itself, and keeps no
// state of its own. A sound from playSoundAt carries a reference for the renderer, which one
// release or stopAndRelease must give back; playOnce hands out none. Null is handled up to the
// point where a sound starts; the calls on a started sound need a real pointer.
class ObjectSoundsService : public ObjectSoundLink {
public:
    ISoundSource* findSound(const std::wstring& name) override { return audio::findSound(name); }
    bool isFallback(const ISoundSource* source) const override { return !source || source == fallbackSound(); }
    ISound* playSoundAt(ISoundSource* source, const irr::core::vector3df& position, bool loop, bool paused) override
    {
        ISound* sound = source ? audio::playSoundAt(source, position, loop, paused) : nullptr;
        if (sound)
            sound->grab(); // the device's playing list holds it only until it finishes
        return sound;
    }
    void playOnce(ISoundSource* source) override
    {
        // The device is null before start-up opens it and after shutdown drops it; the request is
        // then ignored.
        if (source && audioState.soundDevice)
            audioState.soundDevice->createSound(source, false, false);
    }
    void release(ISound* sound) override { sound->drop(); }
    void stopAndRelease(ISound* sound) override
    {
        // Dropping alone would not silence it: the playing list has its own reference until the
        // sound finishes, which a looping one does not do by itself.
        sound->stop();
        sound->drop();
    }
    bool isFinished(const ISound* sound) const override { return sound->isFinished(); }
    bool isLooping(const ISound* sound) const override { return sound->isLooping(); }
    void pause(ISound* sound) override { sound->pause(); }
    void play(ISound* sound) override { sound->play(); }
    void place(ISound* sound, const irr::core::vector3df& position, const irr::core::vector3df& velocity) override
    {
        sound->setPosition(position.X, position.Y, position.Z);
        sound->setVelocity(velocity.X, velocity.Y, velocity.Z);
    }
    void setDistances(ISound* sound, float reference, float maximum) override
    {
        sound->setReferenceDistance(reference);
        sound->setMaxDistance(maximum);
    }
    void setReferenceDistance(ISound* sound, float reference) override { sound->setReferenceDistance(reference); }
};

// Static, because the link is given its address and not an owner.
ObjectSoundsService service;

} // namespace
}

void installObjectSounds() { objectSounds.install(&audio::service); }
