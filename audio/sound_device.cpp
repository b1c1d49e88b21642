// The OpenAL sound device: opening it, its name pools, creating sounds, loading files and reaping finished sounds.
#include "audio/internal/CSoundDevice.h"

#include <chrono>
#include <cmath>

#include "audio/internal/CDummySoundDevice.h"
#include "audio/internal/CSound.h"
#include "audio/internal/CSoundSource.h"
#include "audio/sound_decoding.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/safe_files.h"
#include "foundation/text_convert.h"

namespace audio {

// Runs the OpenAL side of audio: it opens a device, hands out buffer and source names from two
// pools, starts sounds, and frees them on a reaper thread. A start builds and plays the sound
// under the audio lock, then puts it on the playing list under that list's own lock. The reaper
// sweeps the list, drops what has finished, and the dropped sound's source returns to its pool for
// the next start. File loading picks a wave or Ogg source by extension and answers null on
// failure. When OpenAL cannot be set up, the caller gets a dummy device instead of an exception.
ISoundDevice* createSoundDevice(const std::string& driverName)
{
    try {
        return new CSoundDevice(driverName.empty() ? nullptr : driverName.c_str());
    } catch (const SoundInitError& error) {
        logError("Sound Initialization Error: %s\n", error.text);
        return new CDummySoundDevice;
    }
}

CSoundDevice::CSoundDevice(const char* name)
{
    // Stands outside the try: when it throws, no device is open and there is nothing to release.
    openDevice(name);
    try {
        alcGetError(alDevice);
        alContext = alcCreateContext(alDevice, nullptr);
        if (!alContext || !alcMakeContextCurrent(alContext))
            throw SoundInitError{"Could not initialize sound system"};
        generateNames();
    } catch (const SoundInitError&) {
        // A constructor that throws gets no destructor call, so the device, context and names made
        // so far are released here.
        releaseAl();
        throw;
    }
    alDistanceModel(AL_EXPONENT_DISTANCE);
    // Started last, so none of the failure paths above has a running thread to join.
    startThread([this] { reapFinishedSounds(); }, reaper, true);
}

void CSoundDevice::openDevice(const char* name)
{
    // A named device that fails to open is logged and the default one is tried; a null or empty
    // name goes straight to the default.
    if (name && *name) {
        alDevice = alcOpenDevice(name);
        if (!alDevice)
            logError("Unable to instance sound device \"%s\"\n", name);
    }
    if (!alDevice)
        alDevice = alcOpenDevice(nullptr);
    if (!alDevice)
        throw SoundInitError{"Could not initialize sound system"};
}

// 64 buffers; 128 sources when the device gives them, else 64, else 32.
void CSoundDevice::generateNames()
{
    buffers.resize(bufferCount);
    // Clears any older error, so the check below reports only on alGenBuffers.
    alGetError();
    alGenBuffers(bufferCount, buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        // Emptied so that releaseAl does not delete names that were never generated.
        buffers.clear();
        throw SoundInitError{"Error generating buffers"};
    }
    sources.resize(64);
    alGenSources(64, sources.data());
    if (alGetError() != AL_NO_ERROR) {
        sources.resize(32);
        alGenSources(32, sources.data());
        if (alGetError() != AL_NO_ERROR) {
            sources.clear();
            throw SoundInitError{"Error generating sources"};
        }
    } else {
        sources.resize(128);
        // The second 64 names go behind the first; if this call fails it makes none, and the first
        // 64 stay in use.
        alGenSources(64, sources.data() + 64);
        if (alGetError() != AL_NO_ERROR)
            sources.resize(64);
    }
    // The pools hold the idle names, while the two vectors keep the full set, so releaseAl can
    // delete names that sounds have taken.
    freeBuffers.assign(buffers.begin(), buffers.end());
    freeSources.assign(sources.begin(), sources.end());
}

void CSoundDevice::releaseAl()
{
    // Also works on a half-built device, skipping what is missing. Sources go before buffers
    // because OpenAL refuses to delete a buffer still attached to a source, and both need the
    // context current, so it is detached and destroyed only afterwards.
    if (!sources.empty())
        alDeleteSources(ALsizei(sources.size()), sources.data());
    if (!buffers.empty())
        alDeleteBuffers(ALsizei(buffers.size()), buffers.data());
    sources.clear();
    buffers.clear();
    alcMakeContextCurrent(nullptr);
    if (alContext)
        alcDestroyContext(alContext);
    alContext = nullptr;
    if (alDevice)
        alcCloseDevice(alDevice);
    alDevice = nullptr;
}

// The reaper ends and lets go of every sound in the list, finished or not. Once only.
void CSoundDevice::stopAllSounds()
{
    {
        std::lock_guard<std::mutex> hold(playingList.lock);
        if (playingList.stopRequested)
            return;
        // Set under the list lock, so the reaper cannot miss it between testing the flag and going
        // to sleep.
        playingList.stopRequested = true;
    }
    playingList.wake.notify_all();
    reaper.join();
    reaper.close();
}

// The reaper goes first: it is stopped and joined before the names, the context and the lock it uses are freed.
CSoundDevice::~CSoundDevice()
{
    stopAllSounds();
    releaseAl();
}

void CSoundDevice::setRolloff(float factor)
{
    MutexLock hold(audioLock);
    // Covers idle names as well as playing ones, not just the sources in use now.
    for (ALuint name : sources)
        alSourcef(name, AL_ROLLOFF_FACTOR, factor);
}

ISound* CSoundDevice::createSound(ISoundSource* source, bool loop, bool paused)
{
    if (!source || !enabled.load(std::memory_order_acquire))
        return nullptr;
    audioLock.lock();
    ISound* sound = startSound(new CSound(source, false), loop, paused);
    audioLock.unlock();
    // The list lock is never taken under the audio lock.
    if (sound)
        addPlaying(sound);
    // The playing list takes over the sound's reference without a grab, and the reaper drops it
    // once the sound finishes; a caller that keeps the pointer needs its own grab.
    return sound;
}

ISound* CSoundDevice::createSoundAt(ISoundSource* source, const irr::core::vector3df& position, bool loop,
    bool paused)
{
    if (!source || !enabled.load(std::memory_order_acquire))
        return nullptr;
    for (float c : {position.X, position.Y, position.Z}) {
        // Refuses NaN, infinities and huge coordinates before a sound is made.
        if (std::isnan(c) || std::fabs(c) > 1e32f)
            return nullptr;
    }
    audioLock.lock();
    auto* placed = new CSound(source, true);
    // Placed before it starts, so that it is not heard from another position first.
    placed->setPosition(position.X, position.Y, position.Z);
    ISound* sound = startSound(placed, loop, paused);
    audioLock.unlock();
    if (sound)
        addPlaying(sound);
    return sound;
}

// Under the audio lock: starts the new sound, or drops it and answers null when it got no OpenAL source.
ISound* CSoundDevice::startSound(ISound* sound, bool loop, bool paused)
{
    sound->setLooping(loop);
    sound->play();
    if (paused)
        sound->pause();
    if (sound->isFinished()) {
        sound->drop();
        return nullptr;
    }
    return sound;
}

void CSoundDevice::setListener(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
    const irr::core::vector3df& target, const irr::core::vector3df& up)
{
    double fx = double(target.X) - position.X, fy = double(target.Y) - position.Y,
           fz = double(target.Z) - position.Z;
    const double squared = fx * fx + fy * fy + fz * fz;
    // A target within about 0.0001 of the position gives no usable direction; skipping the
    // division avoids dividing by zero.
    if (std::fabs(squared) > 1e-8) {
        const double length = std::sqrt(squared);
        fx /= length, fy /= length, fz /= length;
    }
    // The engine's Z axis points the opposite way to OpenAL's, so Z is negated here and in
    // position and velocity alike. Looking from (0,0,0) to (0,0,10) gives fz = 1 and a forward
    // vector of (0,0,-1).
    const ALfloat orientation[6] = {float(fx), float(fy), float(-fz), up.X, up.Y, -up.Z};
    MutexLock hold(audioLock);
    alListener3f(AL_POSITION, position.X, position.Y, -position.Z);
    alListener3f(AL_VELOCITY, velocity.X, velocity.Y, -velocity.Z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void CSoundDevice::setVolume(float volume)
{
    // Zero or less stops new sounds from being created. Zero also silences those already playing,
    // while a negative value, which OpenAL rejects as a gain, leaves the listener's gain as it
    // was.
    enabled.store(volume > 0, std::memory_order_release);
    if (volume >= 0) {
        MutexLock hold(audioLock);
        alListenerf(AL_GAIN, volume);
    }
}

unsigned CSoundDevice::take(std::deque<ALuint>& pool)
{
    MutexLock hold(audioLock);
    if (pool.empty())
        return noAudioName;
    // Taken from the front and given back at the end, so the name idle longest is used next.
    const ALuint name = pool.front();
    pool.pop_front();
    return name;
}

void CSoundDevice::giveBack(std::deque<ALuint>& pool, unsigned name)
{
    // This is what take answers for an empty pool; queuing it would hand out a name that does not
    // exist.
    if (name == noAudioName)
        return;
    MutexLock hold(audioLock);
    pool.push_back(name);
}

void CSoundDevice::getDeviceNames(std::vector<std::string>& names) const
{
    names.clear();
    const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    while (list && *list) {
        names.emplace_back(list);
        // The list is a run of null-terminated names closed by an empty one: from "A\0B\0\0" the
        // first step moves 2 characters to "B", the second reaches the end.
        list += names.back().size() + 1;
    }
}

void CSoundDevice::addPlaying(ISound* sound)
{
    std::lock_guard<std::mutex> hold(playingList.lock);
    playingList.sounds.push_back(sound);
}

size_t CSoundDevice::playingCount() const
{
    std::lock_guard<std::mutex> hold(playingList.lock);
    // Includes finished sounds that the reaper has not yet moved out.
    return playingList.sounds.size();
}

// Reaper thread. Finished sounds are moved out under the list lock and dropped outside it: a sound's destructor
// takes the audio lock to give its source back.
void CSoundDevice::reapFinishedSounds()
{
    std::list<ISound*> finished;
    std::unique_lock<std::mutex> hold(playingList.lock);
    while (!playingList.stopRequested) {
        for (auto it = playingList.sounds.begin(); it != playingList.sounds.end();) {
            // Saved first, because after the splice `it` belongs to the other list and its
            // successor is no longer in this one.
            auto next = std::next(it);
            if ((*it)->isFinished())
                finished.splice(finished.end(), playingList.sounds, it);
            it = next;
        }
        hold.unlock();
        for (ISound* sound : finished)
            sound->drop();
        finished.clear();
        hold.lock();
        // Sleeps until the next sweep or an earlier stop request, and returns with the lock held
        // again, as the loop test and the final splice need.
        playingList.wake.wait_for(hold, std::chrono::milliseconds(reapMilliseconds),
            [this] { return playingList.stopRequested; });
    }
    finished.splice(finished.end(), playingList.sounds);
    hold.unlock();
    for (ISound* sound : finished)
        sound->drop();
}

namespace {

bool endsWithNoCase(const std::string& text, const char* ending)
{
    const std::string tail = ending;
    // Only the text is lowered, so `ending` must be given in lower case; the size test keeps the
    // subtraction from wrapping on short names.
    return text.size() >= tail.size() && lowerAscii(text.substr(text.size() - tail.size())) == tail;
}

} // namespace

ISoundSource* CSoundDevice::loadSound(const std::wstring& file)
{
    const std::string narrow = toNarrow(file);
    std::string bytes;
    // When no match is found the name is used as given, and the read below then reports the
    // problem.
    const std::string path = findPathNoCase("", normalisePath(narrow)).value_or(narrow);
    const FileProblem problem = readRegularFile(path, soundFileCap, bytes);
    if (problem == FileProblem::tooLarge) {
        logError("Bad File \"%ls\": %s\n", file.c_str(), "File too large");
        return nullptr;
    }
    if (problem == FileProblem::missing)
        return nullptr; // the sound's owner reports a missing file
    if (problem != FileProblem::none) {
        // a named pipe, a device (/dev/zero) or a folder: refused unread, never played as silence
        logError("Bad File \"%ls\": %s\n", file.c_str(), describeFileProblem(problem));
        return nullptr;
    }
    try {
        // The extension of the requested name decides the loader, not the file's content.
        if (endsWithNoCase(narrow, ".wav") || endsWithNoCase(narrow, ".wave"))
            return new CSSWave(bytes, this);
        if (endsWithNoCase(narrow, ".ogg"))
            return new CSSOgg(bytes, this);
        logError("No loader can load \"%ls\"\n", toWide(pathFileName(normalisePath(narrow))).c_str());
    } catch (const SLoadError& error) {
        logError(error.isBadFile ? "Bad File \"%ls\": %s\n" : "Unsupported file \"%ls\": %s\n", file.c_str(),
                 error.message);
    }
    return nullptr;
}

}
