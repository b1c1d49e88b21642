// The sound table: sounds by name from the sound descriptor files, with the error sound for names it lacks.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <irrlicht/vector3d.h>

#include "foundation/mutex.h"

namespace audio {

class ISound;
class ISoundDevice;
class ISoundSource;
class IMusicBox;

// Name -> source (one reference each; null when the entry's file did not load). Names compare exactly. Filled on
// the main thread while a game loads; looked up from any thread, so every access takes the table's lock.
class SoundTable {
public:
    SoundTable() = default;
    SoundTable(const SoundTable&) = delete;
    SoundTable& operator=(const SoundTable&) = delete;
    ~SoundTable() { clear(); }

    // The entry's source (possibly null); `found` tells whether the name is there.
    ISoundSource* find(const std::wstring& name, bool& found) const;
    // A new entry with no source; false when the name is there already.
    bool insert(const std::wstring& name);
    // Gives the entry `source` (taking over the caller's reference) and drops the one it had.
    void setSource(const std::wstring& name, ISoundSource* source);
    // Drops every source and empties the table.
    void clear();

private:
    mutable Mutex tableLock;
    std::map<std::wstring, ISoundSource*> entries;
};

// Reads one sound descriptor file ("Sound:", "File:", "Volume:" entries) into `table`, loading each file through
// `device` relative to the descriptor's folder. Problems are "file(line) error SndNNN: ..." lines. A File path
// that leaves the data folders ("..", an absolute path) is refused with a "Sound Error" line.
void loadSoundDescriptors(SoundTable& table, const std::string& path, ISoundDevice& device);

// Reads the music descriptor file ("Music:" names, "File:" tracks used as written) into `box`.
void loadMusicDescriptors(const std::string& path, IMusicBox& box);

// The program's sound table and its error sound. `findSound` gives the fallback (error) sound for a name the table
// lacks and null for an entry whose file did not load; the registry keeps the reference. Any thread.
ISoundSource* findSound(const std::wstring& name);
ISoundSource* fallbackSound();

// Sound loading (main thread): the table is emptied, then "sounds/error.wav" loads as the fallback
// and every descriptor file in order. Sounds load through `audioState.soundDevice`; nothing happens without one.
void loadSoundResources(const std::vector<std::string>& descriptorFiles);
// The same in steps, as a session's data files load it: the table anew with its fallback, then one file at a time.
void resetSoundResources();
void loadSoundFile(const std::string& descriptorFile);
// Every file named "sfx.txt" (any case) below `folder` (itself found without regard to case), sorted by path.
std::vector<std::string> findSoundDescriptorFiles(const std::string& folder);
// Drops every registered sound and the fallback (session teardown, before the device's last drop).
void unloadSoundResources();

// Plays the named sound once, 2-D, not looped; nothing for a name the table lacks or while there is no device.
void playSoundOnce(const std::wstring& name);
// A placed sound at `position` (engine coordinates), looped or not, paused when asked: null when nothing can play.
// The device's playing list holds it; a caller that keeps it must grab it. Main thread and loader threads.
ISound* playSoundAt(ISoundSource* source, const irr::core::vector3df& position, bool loop, bool paused);

}
