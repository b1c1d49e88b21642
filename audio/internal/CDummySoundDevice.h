// The sound device that plays nothing: used when OpenAL cannot be set up, so every caller works unchanged.
#pragma once
#include "audio/ISoundDevice.h"

namespace audio {

// Stands in for the OpenAL device without touching OpenAL: sounds and sources come back null,
// buffer and source names as noAudioName, and the setters do nothing. Code that starts a sound
// must therefore take null as a normal result.
class CDummySoundDevice : public ISoundDevice {
public:
    void setRolloff(float) override { }
    ISound* createSound(ISoundSource*, bool, bool) override { return nullptr; }
    ISound* createSoundAt(ISoundSource*, const irr::core::vector3df&, bool, bool) override { return nullptr; }
    void setListener(const irr::core::vector3df&, const irr::core::vector3df&, const irr::core::vector3df&,
        const irr::core::vector3df&) override
    {
    }
    void setVolume(float) override { }
    ISoundSource* loadSound(const std::wstring&) override { return nullptr; }
    unsigned takeSource() override { return noAudioName; }
    void returnSource(unsigned) override { }
    unsigned takeBuffer() override { return noAudioName; }
    void returnBuffer(unsigned) override { }
    // There are no pools or listener here to guard, so locking excludes nobody.
    void lock() override { }
    void unlock() override { }
    void getDeviceNames(std::vector<std::string>&) const override { }
    void addPlaying(ISound*) override { }
    // EffectorSounds::isErrorSound asks this first, so null sounds do not count as data mistakes.
    bool isSilent() const override { return true; }
};

}
