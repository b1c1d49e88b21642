// The music box: the track list, one loader thread, one watcher thread and the playing track.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "audio/IMusicBox.h"
#include "foundation/mutex.h"
#include "foundation/threads.h"

namespace audio {

class ISound;
class ISoundSource;

// Locks: `musicLock` (the game's spinning recursive Mutex) guards the list and the playing track and is taken
// before the sound device's audio lock; `wakeLock` only guards the hand-over to the two threads and is innermost.
// Every request bumps `generation`; a load that finishes for an older generation is dropped, so `stop` cancels a
// load and the newest request wins. The threads are the box's own and are joined by `stopPlaying`.
class CMusicBox : public IMusicBox {
public:
    struct Track {
        std::wstring file;
        std::wstring name;
        bool isTemporary = false;
    };

    CMusicBox() = default;
    CMusicBox(const CMusicBox&) = delete;
    CMusicBox& operator=(const CMusicBox&) = delete;
    ~CMusicBox() override { stopPlaying(); }

    void setShuffle(bool value) override { shuffle.store(value, std::memory_order_relaxed); }
    void setEnabled(bool value) override;
    void setVolume(float value) override;
    void next() override;
    void playTrack(const std::wstring& name) override;
    void playTrackIndex(int index) override;
    void addTrack(const std::wstring& file, const wchar_t* name) override;
    void playFile(const std::wstring& file, const wchar_t* name) override;
    void stopPlaying() override;
    bool getShuffle() const override { return shuffle.load(std::memory_order_relaxed); }
    bool isEnabled() const override { return enabled.load(std::memory_order_relaxed); }
    float getVolume() const override { return volume.load(std::memory_order_relaxed); }
    int getTrackCount() const override { return trackCount.load(std::memory_order_relaxed); }
    bool hasTrack(const std::wstring& name) const override;
    std::wstring getCurrentTrackName() const override;
    int getCurrentTrackIndex() const override { return current.load(std::memory_order_relaxed); }
    int getCurrentTrackTimeLeft() const override;

    // Stops the playing track and cancels a load in progress; the threads stay.
    virtual void stop();
    // Makes the loaded source the playing track (taking over the caller's reference); false when a track already
    // plays or the device refuses the sound (the caller keeps its reference then).
    virtual bool start(ISoundSource* loaded, const Track& track);

    // A copy of the list (descriptor tests, the console's track list).
    std::vector<Track> tracks() const;
    // True while a request waits or a load runs (tests wait for the loader to settle).
    bool loading() const;
    // True while the box's threads exist.
    bool threadsRunning() const;

private:
    struct Request {
        Track track;
        int index = -1;
        std::uint64_t generation = 0;
    };

    void nextLocked();
    void requestIndexLocked(int index);
    void requestLocked(const Track& track, int index);
    void stopLocked();
    void ensureThreads();
    void loaderMain();
    void watcherMain();
    void finishLoad(const Request& request, ISoundSource* loaded);
    void trackEnded(std::uint64_t serial);

    mutable Mutex musicLock;
    std::vector<Track> trackList;
    std::atomic<int> trackCount{0};
    std::atomic<int> current{-1};
    std::atomic<bool> shuffle{true};
    std::atomic<bool> enabled{true};
    std::atomic<float> volume{1};
    ISound* sound = nullptr;         // one reference while a track plays
    ISoundSource* source = nullptr;  // one reference while a track plays
    std::optional<Track> playing;
    std::uint64_t generation = 0;    // requests; a load of an older one is stale
    std::uint64_t playSerial = 0;    // tracks started; the watcher names the one it saw end
    unsigned failedInRow = 0;        // list tracks that failed to load since one last played

    mutable std::mutex wakeLock;
    std::condition_variable wake;
    std::optional<Request> pending; // the newest request not yet taken by the loader
    bool loadRunning = false;
    bool watching = false;          // a track plays: the watcher polls
    bool quit = false;
    ThreadHandle loader, watcher;
};

}
