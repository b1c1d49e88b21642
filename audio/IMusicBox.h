// The music player's interface: a list of named tracks played one after another, in order or shuffled.
#pragma once
#include <string>

namespace audio {

// Callers: any thread (main thread, scripts on the GUI worker, the console). Every start loads on the box's own
// loader thread, so no call waits for a decode.
class IMusicBox {
public:
    virtual ~IMusicBox() = default;
    virtual void setShuffle(bool shuffle) = 0;
    // Whether an ended or unloadable track is followed by the next one; switching it on while idle starts one.
    virtual void setEnabled(bool enabled) = 0;
    // The music volume; reaches the playing track at once.
    virtual void setVolume(float volume) = 0;
    virtual void next() = 0;
    // The first track whose name matches exactly (case-sensitive); nothing when none does.
    virtual void playTrack(const std::wstring& name) = 0;
    // Nothing for an index outside the list.
    virtual void playTrackIndex(int index) = 0;
    // A null name gives the file's base name without its extension.
    virtual void addTrack(const std::wstring& file, const wchar_t* name) = 0;
    // Plays a file that is not in the list; when it ends, the list takes over.
    virtual void playFile(const std::wstring& file, const wchar_t* name) = 0;
    // Stops the music and ends the box's threads (joined); call it before the sound device's last drop.
    virtual void stopPlaying() = 0;
    virtual bool getShuffle() const = 0;
    virtual bool isEnabled() const = 0;
    virtual float getVolume() const = 0;
    virtual int getTrackCount() const = 0;
    // Whether a track has exactly that name (case-sensitive), as playTrack matches it.
    virtual bool hasTrack(const std::wstring& name) const = 0;
    // "Idle" while nothing plays.
    virtual std::wstring getCurrentTrackName() const = 0;
    // -1 for none or a file outside the list.
    virtual int getCurrentTrackIndex() const = 0;
    // Milliseconds; 0 while nothing plays.
    virtual int getCurrentTrackTimeLeft() const = 0;
};

}
