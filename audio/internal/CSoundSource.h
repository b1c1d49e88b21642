// Sound sources held in one OpenAL buffer of the device's pool: the wave and the Ogg Vorbis kinds.
#pragma once
#include <string_view>

#include "audio/ISoundDevice.h"

namespace audio {

class CSoundSource : public ISoundSource {
public:
    // Takes a buffer from the device's pool; throws SLoadError "Unable to create buffer" when it is empty.
    explicit CSoundSource(ISoundDevice* owner);
    ~CSoundSource() override;

    void setVolume(float value) override
    {
        if (value >= 0)
            volume.store(value, std::memory_order_relaxed);
    }
    float getVolume() const override { return volume.load(std::memory_order_relaxed); }
    // Gain and distances of a new sound's OpenAL source (the device's audio lock is held).
    virtual void applyTo(unsigned alSource) const;
    virtual unsigned getBuffer() const { return buffer; }

protected:
    // One alBufferData of the whole sound; a buffer OpenAL refuses (a rate of 0, a size that is no whole frame)
    // throws SLoadError as a bad file.
    void upload(int format, const void* samples, std::size_t size, long rate);

private:
    unsigned buffer = noAudioName;
    std::atomic<float> volume{1};
};

// A RIFF/WAVE file of 8- or 16-bit PCM, 1 or 2 channels, from its bytes in memory.
class CSSWave : public CSoundSource {
public:
    CSSWave(std::string_view bytes, ISoundDevice* owner);
};

// An Ogg Vorbis stream of 1, 2, 4 or 6 channels, decoded whole from its bytes in memory.
class CSSOgg : public CSoundSource {
public:
    CSSOgg(std::string_view bytes, ISoundDevice* owner);
};

// The OpenAL format of a decoded Ogg stream's channel count; 0 when there is none (the context must be current).
int oggALFormat(int channels);

}
