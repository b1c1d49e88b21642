// Sound sources: one pooled OpenAL buffer each, filled once from a decoded wave or Ogg Vorbis file.
#include "audio/internal/CSoundSource.h"

#include <AL/al.h>

#include "audio/sound_decoding.h"

namespace audio {

ISoundSource::ISoundSource(ISoundDevice* owner) : device(owner)
{
    device->grab();
}

// Also runs when a derived constructor throws, so a failed load lets go of its device.
ISoundSource::~ISoundSource()
{
    device->drop();
}

CSoundSource::CSoundSource(ISoundDevice* owner) : ISoundSource(owner)
{
    const unsigned name = device->takeBuffer();
    // This destructor does not run when this constructor throws: a name that is no buffer goes back here.
    if (name != noAudioName && !alIsBuffer(name))
        device->returnBuffer(name);
    else
        buffer = name;
    if (buffer == noAudioName)
        throw SLoadError("Unable to create buffer", true);
}

CSoundSource::~CSoundSource()
{
    if (buffer != noAudioName)
        device->returnBuffer(buffer);
}

void CSoundSource::applyTo(unsigned alSource) const
{
    alSourcef(alSource, AL_GAIN, getVolume());
    alSourcef(alSource, AL_REFERENCE_DISTANCE, 50.f);
    alSourcef(alSource, AL_MAX_DISTANCE, 6400.f);
}

void CSoundSource::upload(int format, const void* samples, std::size_t size, long rate)
{
    alGetError();
    alBufferData(buffer, format, samples, ALsizei(size), ALsizei(rate));
    switch (alGetError()) {
    case AL_NO_ERROR: return;
    case AL_INVALID_NAME: throw SLoadError("Buffer was invalid", true);
    case AL_INVALID_ENUM: throw SLoadError("Invalid format", true);
    case AL_INVALID_VALUE: throw SLoadError("Invalid size or buffer", true);
    case AL_OUT_OF_MEMORY: throw SLoadError("Buffer too large", true);
    default: throw SLoadError("Unspecified error", true);
    }
}

CSSWave::CSSWave(std::string_view bytes, ISoundDevice* owner) : CSoundSource(owner)
{
    const WaveData wave = decodeWave(bytes);
    const bool stereo = wave.channels == 2;
    const bool wide = wave.bitsPerSample == 16;
    const int format = stereo ? (wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8)
                              : (wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8);
    upload(format, wave.samples, wave.size, long(wave.sampleRate));
}

int oggALFormat(int channels)
{
    switch (channels) {
    case 1: return AL_FORMAT_MONO16;
    case 2: return AL_FORMAT_STEREO16;
    case 4: return alGetEnumValue("AL_FORMAT_QUAD16");
    case 6: return alGetEnumValue("AL_FORMAT_51CHN16");
    default: return 0;
    }
}

CSSOgg::CSSOgg(std::string_view bytes, ISoundDevice* owner) : CSoundSource(owner)
{
    const OggData ogg = decodeOgg(bytes, oggALFormat);
    upload(oggALFormat(ogg.channels), ogg.samples.get(), ogg.size, ogg.sampleRate);
}

}
