// One playing instance of a sound source on one OpenAL source of the device's pool.
#pragma once
#include <atomic>

#include "audio/ISoundDevice.h"

namespace audio {

class CSoundSource;

// Built only by the device, under its audio lock. The other operations take no lock: they come from the main
// thread, the music threads and (isFinished) the reaper, so the source and its name are atomic and `stop` gives
// them back exactly once.
class CSound : public ISound {
public:
    CSound(ISoundSource* playedSource, bool positioned);
    ~CSound() override;

    bool isFinished() const override;
    bool isPlaying() const override;
    void pause() override;
    void play() override;
    void setPlayPosition(int milliseconds) override;
    void setLooping(bool loop) override;
    bool isLooping() const override;
    void stop() override;
    void setPosition(float x, float y, float z) override;
    void setVelocity(float x, float y, float z) override;
    void setVolume(float gain) override;
    int getPlayPosition() const override;
    int getLength() const override;
    void setReferenceDistance(float distance) override;
    void setMaxDistance(float distance) override;
    void seek(int milliseconds) override { setPlayPosition(milliseconds); }
    ISoundSource* getSource() const override { return source.load(std::memory_order_acquire); }

private:
    void attach(CSoundSource* played, bool positioned);
    // The OpenAL name while the sound has a source, else noAudioName.
    unsigned name() const;

    std::atomic<ISoundSource*> source{nullptr};
    std::atomic<unsigned> alSource{noAudioName};
};

}
