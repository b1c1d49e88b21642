// The music box: requests go to one loader thread, one watcher thread notices a track's end.
#include "audio/CMusicBox.h"

#include <chrono>

#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/text_convert.h"

namespace audio {

namespace {

constexpr auto watchInterval = std::chrono::milliseconds(25);

unsigned realTimeMilliseconds()
{
    using namespace std::chrono;
    return unsigned(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::wstring baseNameWithoutExtension(const std::wstring& file)
{
    const std::string name(pathFileName(normalisePath(toNarrow(file))));
    const size_t dot = name.rfind('.');
    return toWide(dot == std::string::npos ? name : name.substr(0, dot));
}

} // namespace

void CMusicBox::setEnabled(bool value)
{
    MutexLock hold(musicLock);
    if (enabled.load(std::memory_order_relaxed) == value)
        return;
    enabled.store(value, std::memory_order_relaxed);
    if (value && !sound)
        nextLocked();
}

void CMusicBox::setVolume(float value)
{
    MutexLock hold(musicLock);
    volume.store(value, std::memory_order_relaxed);
    if (sound)
        sound->setVolume(source->getVolume() * value);
}

void CMusicBox::next()
{
    MutexLock hold(musicLock);
    nextLocked();
}

// Shuffled, the playing track is never chosen again while there are two or more.
void CMusicBox::nextLocked()
{
    const unsigned n = unsigned(trackList.size());
    if (n == 0)
        return;
    const unsigned now = unsigned(current.load(std::memory_order_relaxed));
    unsigned index = (now + 1) % n;
    if (shuffle.load(std::memory_order_relaxed)) {
        index = (now + realTimeMilliseconds() % 67293u) % n;
        if (index == now)
            index = (realTimeMilliseconds() % 71277u) % n;
        if (index == now)
            index = (index + 1) % n;
    }
    requestIndexLocked(int(index));
}

void CMusicBox::playTrack(const std::wstring& name)
{
    MutexLock hold(musicLock);
    for (size_t i = 0; i < trackList.size(); ++i) {
        if (trackList[i].name == name) {
            failedInRow = 0;
            requestIndexLocked(int(i));
            return;
        }
    }
}

bool CMusicBox::hasTrack(const std::wstring& name) const
{
    MutexLock hold(musicLock);
    for (const Track& track : trackList)
        if (track.name == name)
            return true;
    return false;
}

void CMusicBox::playTrackIndex(int index)
{
    MutexLock hold(musicLock);
    if (unsigned(index) >= trackList.size())
        return;
    failedInRow = 0;
    requestIndexLocked(index);
}

void CMusicBox::requestIndexLocked(int index)
{
    requestLocked(trackList[size_t(index)], index);
}

void CMusicBox::addTrack(const std::wstring& file, const wchar_t* name)
{
    MutexLock hold(musicLock);
    trackList.push_back({file, name ? std::wstring(name) : baseNameWithoutExtension(file), false});
    trackCount.store(int(trackList.size()), std::memory_order_relaxed);
}

void CMusicBox::playFile(const std::wstring& file, const wchar_t* name)
{
    MutexLock hold(musicLock);
    requestLocked({file, name ? std::wstring(name) : baseNameWithoutExtension(file), true}, -1);
}

// Stops what plays, which also makes any load in flight stale, and hands the new request to the loader.
void CMusicBox::requestLocked(const Track& track, int index)
{
    stopLocked();
    current.store(index, std::memory_order_relaxed);
    ensureThreads();
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        pending = Request{track, index, generation};
    }
    wake.notify_all();
}

void CMusicBox::stop()
{
    MutexLock hold(musicLock);
    stopLocked();
}

void CMusicBox::stopLocked()
{
    ++generation;
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        pending.reset();
        watching = false;
    }
    if (!sound)
        return;
    sound->stop();
    sound->drop();
    source->drop();
    sound = nullptr;
    source = nullptr;
    playing.reset();
}

bool CMusicBox::start(ISoundSource* loaded, const Track& track)
{
    MutexLock hold(musicLock);
    if (sound || !audioState.soundDevice)
        return false;
    ISound* created = audioState.soundDevice->createSound(loaded, false, true);
    if (!created)
        return false;
    // Ours before it plays: a track that ends at once is dropped by the device's reaper as soon as it finishes.
    created->grab();
    created->setVolume(loaded->getVolume() * volume.load(std::memory_order_relaxed));
    created->play();
    sound = created;
    source = loaded;
    playing = track;
    ++playSerial;
    failedInRow = 0;
    {
        std::lock_guard<std::mutex> lockWake(wakeLock);
        watching = true;
    }
    wake.notify_all();
    return true;
}

// Under the music lock; the threads never take it while they hold the wake lock.
void CMusicBox::ensureThreads()
{
    std::lock_guard<std::mutex> hold(wakeLock);
    if (loader.empty())
        startThread([this] { loaderMain(); }, loader, true);
    if (watcher.empty())
        startThread([this] { watcherMain(); }, watcher, true);
}

// Loads outside the music lock, so a long decode blocks no caller of the box.
void CMusicBox::loaderMain()
{
    std::unique_lock<std::mutex> hold(wakeLock);
    for (;;) {
        wake.wait(hold, [this] { return quit || pending; });
        if (quit)
            return;
        const Request request = std::move(*pending);
        pending.reset();
        loadRunning = true;
        hold.unlock();
        ISoundSource* loaded = audioState.soundDevice ? audioState.soundDevice->loadSound(request.track.file) : nullptr;
        finishLoad(request, loaded);
        hold.lock();
        loadRunning = false;
    }
}

void CMusicBox::finishLoad(const Request& request, ISoundSource* loaded)
{
    MutexLock hold(musicLock);
    if (request.generation != generation) {
        if (loaded)
            loaded->drop();
        return;
    }
    if (loaded) {
        if (!start(loaded, request.track))
            loaded->drop();
        return;
    }
    if (!request.track.isTemporary)
        ++failedInRow;
    if (!enabled.load(std::memory_order_relaxed))
        return;
    // Every track of the list failed once in a row: trying on would load and fail for ever.
    if (!trackList.empty() && failedInRow >= trackList.size()) {
        logError("No music track could be loaded\n");
        return;
    }
    nextLocked();
}

void CMusicBox::watcherMain()
{
    std::unique_lock<std::mutex> hold(wakeLock);
    for (;;) {
        wake.wait(hold, [this] { return quit || watching; });
        if (quit)
            return;
        wake.wait_for(hold, watchInterval, [this] { return quit; });
        if (quit)
            return;
        hold.unlock();
        std::uint64_t ended = 0;
        {
            MutexLock music(musicLock);
            if (sound && sound->isFinished())
                ended = playSerial;
        }
        if (ended)
            trackEnded(ended);
        hold.lock();
    }
}

// The watcher saw track `serial` end; a track started since then is left alone.
void CMusicBox::trackEnded(std::uint64_t serial)
{
    MutexLock hold(musicLock);
    if (serial != playSerial || !sound)
        return;
    if (enabled.load(std::memory_order_relaxed))
        nextLocked();
    else
        stopLocked();
}

void CMusicBox::stopPlaying()
{
    stop();
    ThreadHandle endedLoader, endedWatcher;
    {
        std::lock_guard<std::mutex> hold(wakeLock);
        quit = true;
        endedLoader = loader;
        endedWatcher = watcher;
    }
    wake.notify_all();
    endedLoader.join();
    endedWatcher.join();
    // A watcher that saw a track end just before the stop may have asked for another: cancel it too.
    stop();
    std::lock_guard<std::mutex> hold(wakeLock);
    loader.close();
    watcher.close();
    quit = false;
}

std::wstring CMusicBox::getCurrentTrackName() const
{
    MutexLock hold(musicLock);
    return playing ? playing->name : std::wstring(L"Idle");
}

int CMusicBox::getCurrentTrackTimeLeft() const
{
    MutexLock hold(musicLock);
    if (!sound)
        return 0;
    const int left = sound->getLength() - sound->getPlayPosition();
    return left > 0 ? left : 0;
}

std::vector<CMusicBox::Track> CMusicBox::tracks() const
{
    MutexLock hold(musicLock);
    return trackList;
}

bool CMusicBox::loading() const
{
    std::lock_guard<std::mutex> hold(wakeLock);
    return pending || loadRunning;
}

bool CMusicBox::threadsRunning() const
{
    std::lock_guard<std::mutex> hold(wakeLock);
    return !loader.empty() || !watcher.empty();
}

}
