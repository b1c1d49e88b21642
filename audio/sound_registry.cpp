// The program's sound table, its error sound and the fire-and-forget plays that look sounds up by name.
#include "audio/sound_registry.h"

#include <algorithm>
#include <filesystem>

#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "foundation/paths.h"

namespace audio {

// Keeps the program's sounds by name and plays them through the current device. The table owns one
// reference per source, and the error sound sits beside it in an atomic pointer, so it can be read
// without the table's lock. Loading first resets the table and error sound, then adds descriptor
// files one by one; unloading drops both. Lookups return borrowed pointers, valid only while the
// registry keeps its reference.
ISoundSource* SoundTable::find(const std::wstring& name, bool& found) const
{
    MutexLock hold(tableLock);
    const auto it = entries.find(name);
    found = it != entries.end();
    return found ? it->second : nullptr;
}

bool SoundTable::insert(const std::wstring& name)
{
    MutexLock hold(tableLock);
    // On a duplicate name emplace changes nothing, so the first entry keeps its source.
    return entries.emplace(name, nullptr).second;
}

// A second File line of an entry replaces its source: the old one is dropped, not leaked.
void SoundTable::setSource(const std::wstring& name, ISoundSource* source)
{
    ISoundSource* old = nullptr;
    {
        MutexLock hold(tableLock);
        ISoundSource*& slot = entries[name];
        old = slot;
        slot = source;
    }
    // Dropped after the lock is released, so a source's destructor does not run under the table's
    // lock.
    if (old)
        old->drop();
}

void SoundTable::clear()
{
    std::map<std::wstring, ISoundSource*> gone;
    {
        MutexLock hold(tableLock);
        // The swap empties the table in one step; lookups then find nothing while the old sources
        // are dropped outside the lock.
        gone.swap(entries);
    }
    for (auto& [name, source] : gone) {
        if (source)
            source->drop();
    }
}

namespace {

SoundTable soundTable;
std::atomic<ISoundSource*> errorSound{nullptr};

} // namespace

ISoundSource* fallbackSound()
{
    return errorSound.load(std::memory_order_acquire);
}

ISoundSource* findSound(const std::wstring& name)
{
    bool found = false;
    ISoundSource* source = soundTable.find(name, found);
    // An entry whose source is null answers null, not the error sound.
    return found ? source : fallbackSound();
}

void resetSoundResources()
{
    if (!audioState.soundDevice)
        return;
    soundTable.clear();
    // The new error sound is loaded before the old one is swapped out; if loading fails, the
    // fallback becomes null.
    if (ISoundSource* old = errorSound.exchange(audioState.soundDevice->loadSound(L"sounds/error.wav")))
        old->drop();
}

void loadSoundFile(const std::string& descriptorFile)
{
    if (audioState.soundDevice)
        loadSoundDescriptors(soundTable, descriptorFile, *audioState.soundDevice);
}

void loadSoundResources(const std::vector<std::string>& descriptorFiles)
{
    resetSoundResources();
    for (const std::string& file : descriptorFiles)
        loadSoundFile(file);
}

std::vector<std::string> findSoundDescriptorFiles(const std::string& folder)
{
    std::vector<std::string> found;
    const std::optional<std::string> root = findPathNoCase("", folder);
    std::error_code error;
    if (!root)
        return found;
    // Links are not followed: a data folder's link must not lead the walk round in circles.
    for (auto it = std::filesystem::recursive_directory_iterator(*root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && lowerAscii(it->path().filename().string()) == "sfx.txt")
            found.push_back(it->path().generic_string());
    }
    // Directory order is unspecified. Sorting fixes the load order and so which file wins a
    // duplicated name, as the table keeps the first.
    std::sort(found.begin(), found.end());
    return found;
}

void unloadSoundResources()
{
    soundTable.clear();
    if (ISoundSource* old = errorSound.exchange(nullptr))
        old->drop();
}

void playSoundOnce(const std::wstring& name)
{
    bool found = false;
    ISoundSource* source = soundTable.find(name, found);
    // Uses the table directly instead of findSound, so an unknown name stays silent instead of
    // playing the error sound.
    if (found && source && audioState.soundDevice)
        audioState.soundDevice->createSound(source, false, false);
}

ISound* playSoundAt(ISoundSource* source, const irr::core::vector3df& position, bool loop, bool paused)
{
    return audioState.soundDevice ? audioState.soundDevice->createSoundAt(source, position, loop, paused) : nullptr;
}

}
