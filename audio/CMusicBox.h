// The music player: the track list of the music descriptor file, shuffle and volume.
#pragma once
#include <string>
#include <vector>

#include "foundation/mutex.h"

namespace audio {

// Main thread and the music threads; the track list and volume are guarded by the music lock.
class CMusicBox {
public:
    struct Track {
        std::wstring name;
        std::string file;
    };

    ~CMusicBox() { stop(); }

    void setShuffle(bool shuffle);
    bool shuffle() const { return shuffle_; }
    void setVolume(float volume);
    float volume() const;
    // Stops and releases the playing track.
    void stop();
    void addTrack(const std::wstring& name, const std::string& file);
    std::vector<Track> tracks() const;

private:
    mutable Mutex musicLock;
    std::vector<Track> trackList;
    bool shuffle_ = true;
    float volume_ = 1;
};

extern CMusicBox musicBox;

// Reads "Music: <name>" and "File: <path>" lines into the music box; a missing file adds nothing.
void loadMusicDescriptors(const std::string& path);

}
