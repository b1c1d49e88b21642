// The sound device: sources, playing sounds and the listener, over OpenAL or silent.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include <irrlicht/vector3d.h>

namespace audio {

// The OpenAL name that stands for no buffer or no source.
inline constexpr unsigned noAudioName = 0xFFFFFFFFu;

// Base of every audio object. Devices, sources and sounds pass between the main thread, the music threads and
// the device's reaper, so the count is atomic. Whoever constructs one owns the first reference.
class IAudioReference {
public:
    IAudioReference() = default;
    IAudioReference(const IAudioReference&) = delete;
    IAudioReference& operator=(const IAudioReference&) = delete;

    void grab() const { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object with the last reference.
    void drop() const
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

protected:
    virtual ~IAudioReference() = default;

private:
    mutable std::atomic<int> refCount{1};
};

class ISoundDevice;

// A loaded sound that can be played any number of times. It holds a reference to its device, so the device
// outlives every source and every sound.
class ISoundSource : public IAudioReference {
public:
    explicit ISoundSource(ISoundDevice* owner);
    ~ISoundSource() override;
    // Negative volumes are ignored. Sounds already playing keep the volume they started with.
    virtual void setVolume(float volume) = 0;
    virtual float getVolume() const = 0;

    ISoundDevice* const device;
};

// One playing instance of a source. A sound without an OpenAL source (refused, or stopped) counts as finished
// and ignores every setter. Times are milliseconds; positions are the engine's coordinates.
class ISound : public IAudioReference {
public:
    virtual bool isFinished() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void pause() = 0;
    virtual void play() = 0;
    virtual void setPlayPosition(int milliseconds) = 0;
    virtual void setLooping(bool loop) = 0;
    virtual bool isLooping() const = 0;
    // Gives the OpenAL source back; a second call does nothing.
    virtual void stop() = 0;
    // NaN values are ignored.
    virtual void setPosition(float x, float y, float z) = 0;
    virtual void setVelocity(float x, float y, float z) = 0;
    virtual void setVolume(float gain) = 0;
    virtual int getPlayPosition() const = 0;
    // -1 without a source or for a buffer whose frame size or rate is 0.
    virtual int getLength() const = 0;
    virtual void setReferenceDistance(float distance) = 0;
    virtual void setMaxDistance(float distance) = 0;
    virtual void seek(int milliseconds) = 0;
    // The source it plays, without a new reference; null without one.
    virtual ISoundSource* getSource() const = 0;
};

class ISoundDevice : public IAudioReference {
public:
    // Sets the rolloff factor on every OpenAL source, free or in use.
    virtual void setRolloff(float factor) = 0;
    // A 2-D sound (plays at the listener at full level) started now, or paused when asked; null when the source is
    // null, sound is off or no OpenAL source is free. The device's playing list holds the sound until it has
    // finished: the caller gets no reference and must grab one to keep the sound past this call.
    virtual ISound* createSound(ISoundSource* source, bool loop, bool paused) = 0;
    // The same, placed in the galaxy; null also for a NaN position or one beyond 1e32.
    virtual ISound* createSoundAt(ISoundSource* source, const irr::core::vector3df& position, bool loop,
        bool paused) = 0;
    // Once per drawn frame (main thread): where the player listens from.
    virtual void setListener(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
        const irr::core::vector3df& target, const irr::core::vector3df& up) = 0;
    // Sound is on while the volume is above 0; a negative volume turns it off and leaves the gain.
    virtual void setVolume(float volume) = 0;
    // Loads a .wav/.wave or .ogg file (any case of the ending), the path resolved without regard to letter case.
    // One reference for the caller, or null: silently for a missing file, with one log line for anything else.
    // Main thread and the music loader.
    virtual ISoundSource* loadSound(const std::wstring& file) = 0;
    // The pools of OpenAL names, first in first out; noAudioName when a pool is empty. Any thread.
    virtual unsigned takeSource() = 0;
    virtual void returnSource(unsigned name) = 0;
    virtual unsigned takeBuffer() = 0;
    virtual void returnBuffer(unsigned name) = 0;
    // The device's recursive audio lock, for the set-up of sounds and sources. Taken after the music lock.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Replaces `names` with the output devices the system offers (the silent device leaves it alone).
    virtual void getDeviceNames(std::vector<std::string>& names) const = 0;
    // Hands a sound and one reference to it over to the playing list.
    virtual void addPlaying(ISound* sound) = 0;
    // True for the device that stands in when OpenAL cannot be set up: it loads nothing, so a file that gives no
    // source is no fault of the data.
    virtual bool isSilent() const { return false; }
    // Sounds in the playing list, not yet reaped (tests and benchmarks watch the reaper through it).
    virtual size_t playingCount() const { return 0; }
    // At shutdown, before the owner's drop: every sound still playing stops and the list lets go of it. A playing
    // sound holds its source and the source the device, so without this a sound that outlasts the program kept the
    // device (and OpenAL's) open past the end.
    virtual void stopAllSounds() {}
};

// The named device (empty: the system's default), or the silent device with "Sound Initialization Error: %s"
// logged when OpenAL cannot be set up. One reference, owned by the caller.
ISoundDevice* createSoundDevice(const std::string& driverName);

}
