// The OpenAL sound device: one device and context, fixed pools of buffer and source names, the playing list.
#pragma once
#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/ISoundDevice.h"
#include "foundation/mutex.h"
#include "foundation/threads.h"

namespace audio {

// What the device's constructor throws when OpenAL cannot be set up: a fixed text.
struct SoundInitError {
    const char* text;
};

class CSoundDevice : public ISoundDevice {
public:
    static constexpr int bufferCount = 64;
    static constexpr int reapMilliseconds = 50;

    // `name` null or empty: the default device. Throws SoundInitError; nothing is left open then.
    explicit CSoundDevice(const char* name);

    void setRolloff(float factor) override;
    ISound* createSound(ISoundSource* source, bool loop, bool paused) override;
    ISound* createSoundAt(ISoundSource* source, const irr::core::vector3df& position, bool loop,
        bool paused) override;
    void setListener(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
        const irr::core::vector3df& target, const irr::core::vector3df& up) override;
    void setVolume(float volume) override;
    ISoundSource* loadSound(const std::wstring& file) override;
    unsigned takeSource() override { return take(freeSources); }
    void returnSource(unsigned name) override { giveBack(freeSources, name); }
    unsigned takeBuffer() override { return take(freeBuffers); }
    void returnBuffer(unsigned name) override { giveBack(freeBuffers, name); }
    void lock() override { audioLock.lock(); }
    void unlock() override { audioLock.unlock(); }
    void getDeviceNames(std::vector<std::string>& names) const override;
    void addPlaying(ISound* sound) override;

    // How many OpenAL sources the pool holds (128, 64 or 32).
    size_t sourceCount() const { return sources.size(); }
    size_t playingCount() const override;
    void stopAllSounds() override;

protected:
    ~CSoundDevice() override;

private:
    // The sounds the device started, each with one reference, until the reaper finds them finished. Its lock is
    // never held together with the audio lock.
    struct PlayingList {
        mutable std::mutex lock;
        std::condition_variable wake; // the destructor's stop request, so the reaper does not sleep it out
        std::list<ISound*> sounds;
        bool stopRequested = false;
    };

    void openDevice(const char* name);
    void generateNames();
    void releaseAl();
    ISound* startSound(ISound* sound, bool loop, bool paused);
    unsigned take(std::deque<ALuint>& pool);
    void giveBack(std::deque<ALuint>& pool, unsigned name);
    void reapFinishedSounds();

    PlayingList playingList;
    ALCdevice* alDevice = nullptr;
    ALCcontext* alContext = nullptr;
    std::vector<ALuint> buffers;
    std::vector<ALuint> sources;
    std::deque<ALuint> freeBuffers; // taken from the front, given back at the end: names are reused FIFO
    std::deque<ALuint> freeSources;
    std::atomic<bool> enabled{false};
    mutable Mutex audioLock; // the pools, the listener and the set-up of a new sound
    ThreadHandle reaper;     // joined by the destructor before anything it could touch goes
};

}
