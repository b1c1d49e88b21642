// Playing sounds: an OpenAL source from the device's pool playing one sound source's buffer.
#include "audio/internal/CSound.h"

#include <cmath>

#include <AL/al.h>

#include "audio/internal/CSoundSource.h"

namespace audio {

// Ties one pooled OpenAL source to the buffer of a loaded sound source and passes playback calls
// on to it. The constructor attaches the two under the device's lock; when no buffer or OpenAL
// source can be had, the object still exists but stays empty. Setters and state queries go through
// name(), so an empty or stopped sound reads as finished and ignores changes. stop() undoes the
// attachment, and the destructor calls it.
CSound::CSound(ISoundSource* playedSource, bool positioned)
{
    auto* played = dynamic_cast<CSoundSource*>(playedSource);
    if (!played)
        return;
    ISoundDevice* device = played->device;
    device->lock();
    try {
        attach(played, positioned);
    } catch (...) {
        device->unlock();
        throw;
    }
    device->unlock();
}

CSound::~CSound()
{
    stop();
}

void CSound::attach(CSoundSource* played, bool positioned)
{
    // Clears any leftover error, which the check below would otherwise take for a refused buffer.
    alGetError();
    const unsigned buffer = played->getBuffer();
    if (buffer == noAudioName || !alIsBuffer(buffer))
        return;
    const unsigned name = played->device->takeSource();
    if (name == noAudioName || !alIsSource(name))
        return;
    alSourcei(name, AL_BUFFER, ALint(buffer));
    if (alGetError() != AL_NO_ERROR) {
        played->device->returnSource(name);
        return;
    }
    played->applyTo(name);
    // A sound without a position is pinned to the listener: relative to it, at distance zero and
    // with no rolloff.
    alSourcei(name, AL_SOURCE_RELATIVE, positioned ? AL_FALSE : AL_TRUE);
    alSourcef(name, AL_ROLLOFF_FACTOR, positioned ? 1.f : 0.f);
    alSource3f(name, AL_VELOCITY, 0, 0, 0);
    if (!positioned)
        alSource3f(name, AL_POSITION, 0, 0, 0);
    // This reference keeps the buffer from going back to the pool while the sound uses it; stop()
    // drops it.
    played->grab();
    // The name is stored before the pointer. name() reads the pointer first, so a thread that sees
    // it set also sees the name.
    alSource.store(name, std::memory_order_release);
    source.store(played, std::memory_order_release);
}

unsigned CSound::name() const
{
    return source.load(std::memory_order_acquire) ? alSource.load(std::memory_order_acquire) : noAudioName;
}

// Only AL_STOPPED counts as the end: a sound created paused is still AL_INITIAL and must not look
// finished before its first play().
bool CSound::isFinished() const
{
    const unsigned n = name();
    if (n == noAudioName)
        return true;
    ALint state = AL_INITIAL;
    alGetSourcei(n, AL_SOURCE_STATE, &state);
    return state == AL_STOPPED;
}

bool CSound::isPlaying() const
{
    const unsigned n = name();
    if (n == noAudioName)
        return false;
    ALint state = AL_INITIAL;
    alGetSourcei(n, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void CSound::pause()
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcePause(n);
}

void CSound::play()
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcePlay(n);
}

void CSound::setPlayPosition(int milliseconds)
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcef(n, AL_SEC_OFFSET, float(milliseconds) / 1000.f);
}

void CSound::setLooping(bool loop)
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcei(n, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool CSound::isLooping() const
{
    const unsigned n = name();
    if (n == noAudioName)
        return false;
    ALint loop = 0;
    alGetSourcei(n, AL_LOOPING, &loop);
    return loop != 0;
}

// The exchange makes the give-back happen once, whichever thread (owner, music box, reaper's last drop) gets here
// first.
void CSound::stop()
{
    ISoundSource* played = source.exchange(nullptr, std::memory_order_acq_rel);
    if (!played)
        return;
    const unsigned n = alSource.exchange(noAudioName, std::memory_order_acq_rel);
    alSourceStop(n);
    // OpenAL refuses to refill or delete a buffer that is still attached to a source, so it is
    // detached before either goes back to its pool.
    alSourcei(n, AL_BUFFER, 0);
    played->device->returnSource(n);
    // Comes last because it may delete the sound source, and with it the reference that holds the
    // device.
    played->drop();
}

void CSound::setPosition(float x, float y, float z)
{
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return;
    // The z axis is flipped for OpenAL: (10, 0, 5) is sent as (10, 0, -5).
    if (const unsigned n = name(); n != noAudioName)
        alSource3f(n, AL_POSITION, x, y, -z);
}

void CSound::setVelocity(float x, float y, float z)
{
    if (std::isnan(x) || std::isnan(y) || std::isnan(z))
        return;
    if (const unsigned n = name(); n != noAudioName)
        alSource3f(n, AL_VELOCITY, x, y, -z);
}

// Replaces the gain taken from the sound source in attach(), so a caller that wants both
// multiplies them first, as the music box does.
void CSound::setVolume(float gain)
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcef(n, AL_GAIN, gain);
}

int CSound::getPlayPosition() const
{
    const unsigned n = name();
    if (n == noAudioName)
        return 0;
    ALfloat seconds = 0;
    alGetSourcef(n, AL_SEC_OFFSET, &seconds);
    return int(seconds * 1000.f);
}

// Derived from the buffer's size: 176400 bytes of 16-bit stereo make 44100 frames of 4 bytes,
// which at 44100 Hz last 1000 ms.
int CSound::getLength() const
{
    const ISoundSource* played = source.load(std::memory_order_acquire);
    if (!played)
        return -1;
    const ALuint buffer = static_cast<const CSoundSource*>(played)->getBuffer();
    ALint channels = 0, bits = 0, frequency = 0, size = 0;
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    alGetBufferi(buffer, AL_SIZE, &size);
    const int frameBytes = bits * channels / 8;
    // An empty or refused buffer reports zeros: no division by them.
    if (frameBytes <= 0 || frequency <= 0)
        return -1;
    return int(double(size / frameBytes) * 1000.0 / double(frequency));
}

void CSound::setReferenceDistance(float distance)
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcef(n, AL_REFERENCE_DISTANCE, distance);
}

void CSound::setMaxDistance(float distance)
{
    if (const unsigned n = name(); n != noAudioName)
        alSourcef(n, AL_MAX_DISTANCE, distance);
}

}
