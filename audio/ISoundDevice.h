// The sound device: sources, playing sounds and the listener, over OpenAL or silent.
#pragma once
#include <atomic>
#include <string>
#include <vector>

#include <irrlicht/vector3d.h>

namespace audio {

// Audio objects are shared between the main thread, the music threads and the sound registry: their counts
// are atomic. Whoever constructs one owns the first reference.
class RefCounted {
public:
    void grab() const { count.fetch_add(1, std::memory_order_relaxed); }
    // Deletes the object with the last reference.
    void drop() const
    {
        if (count.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

protected:
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int> count{1};
};

// A loaded sound that can be played any number of times.
class ISoundSource : public RefCounted {
public:
    virtual const std::wstring& name() const = 0;
};

// One playing instance of a source.
class ISound : public RefCounted {
public:
    virtual void stop() = 0;
};

class ISoundDevice : public RefCounted {
public:
    // Starts a source; null (nothing plays) for a null source or while the master volume is 0. The caller owns
    // the returned reference.
    virtual ISound* play(ISoundSource* source, bool looped, bool paused) = 0;
    // Sound is on while the volume is above 0.
    virtual void setMasterVolume(float volume) = 0;
    virtual float masterVolume() const = 0;
    // The device names the system offers.
    virtual std::vector<std::string> getDeviceNames() const = 0;
    // Once per drawn frame: where the player listens from.
    virtual void setListener(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
        const irr::core::vector3df& target, const irr::core::vector3df& up) = 0;
};

// The program's sound device; null before start-up opens it and after shutdown drops it.
extern ISoundDevice* soundDevice;

// The named device (empty: the system's default), or the silent device when none can be opened. One
// reference, owned by the caller.
ISoundDevice* createSoundDevice(const std::string& driverName);

}
