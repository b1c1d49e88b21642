// The shell's audio service over the sound device, the music box and the sound registry.
#include "audio/internal/shell_audio.h"

#include "app/IShellAudio.h"
#include "app/data_files.h"
#include "audio/CMusicBox.h"
#include "audio/ISoundDevice.h"
#include "audio/audio_state.h"
#include "audio/sound_registry.h"

namespace {

using audio::audioState;

class ShellAudio : public IShellAudio {
public:
    void createSoundDevice(const std::string& driverName) override
    {
        releaseSoundDevice();
        audioState.soundDevice = audio::createSoundDevice(driverName);
    }
    std::vector<std::string> deviceNames() const override
    {
        std::vector<std::string> names;
        if (audioState.soundDevice)
            audioState.soundDevice->getDeviceNames(names);
        return names;
    }
    void setMasterVolume(float volume) override
    {
        if (audioState.soundDevice)
            audioState.soundDevice->setVolume(volume);
    }
    void setMusicVolume(float volume) override { audio::audioState.musicBox.setVolume(volume); }
    void setMusicShuffle(bool shuffle) override { audio::audioState.musicBox.setShuffle(shuffle); }
    void loadMusicList(const std::string& path) override
    {
        audio::loadMusicDescriptors(path, audio::audioState.musicBox);
    }
    void playButtonClick() override { audio::playSoundOnce(L"button_clk"); }
    void stopMusic() override { audio::audioState.musicBox.stop(); }
    // The music threads are joined and every source dropped before the device's last reference goes.
    void releaseSoundDevice() override
    {
        audio::audioState.musicBox.stopPlaying();
        audio::unloadSoundResources();
        if (audioState.soundDevice) {
            audioState.soundDevice->stopAllSounds();
            audioState.soundDevice->drop();
        }
        audioState.soundDevice = nullptr;
    }
    void loadMenuSounds() override { audio::loadSoundResources(audio::findSoundDescriptorFiles("Sounds")); }
    void unloadSounds() override { audio::unloadSoundResources(); }
    void setListener(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
        const irr::core::vector3df& target, const irr::core::vector3df& up) override
    {
        if (audioState.soundDevice)
            audioState.soundDevice->setListener(position, velocity, target, up);
    }
};

ShellAudio service;

// The session's sounds: the table anew, then every descriptor file found in "Sounds/" and the folders below it,
// where the sounds of each kind keep their descriptor beside their files.
void registerSoundDataFiles()
{
    registerDataFile({"sound table", DataPhase::graphics, nullptr, nullptr,
                      [](const std::string&) { audio::resetSoundResources(); }, nullptr});
    registerDataFile({"sounds", DataPhase::graphics, "Sounds/", "sfx.txt", audio::loadSoundFile, nullptr, true});
}

}

void registerAudioWithShell()
{
    shellAudio.install(&service);
    registerSoundDataFiles();
}
