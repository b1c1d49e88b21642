// The shell's audio service over the sound device, the music box and the sound registry.
#include "audio/internal/shell_audio.h"

#include "app/IShellAudio.h"
#include "audio/CMusicBox.h"
#include "audio/ISoundDevice.h"
#include "audio/sound_registry.h"

namespace {

using audio::soundDevice;

class ShellAudio : public IShellAudio {
public:
    void createSoundDevice(const std::string& driverName) override
    {
        releaseSoundDevice();
        soundDevice = audio::createSoundDevice(driverName);
    }
    std::vector<std::string> deviceNames() const override
    {
        return soundDevice ? soundDevice->getDeviceNames() : std::vector<std::string>{};
    }
    void setMasterVolume(float volume) override
    {
        if (soundDevice)
            soundDevice->setMasterVolume(volume);
    }
    void setMusicVolume(float volume) override { audio::musicBox.setVolume(volume); }
    void setMusicShuffle(bool shuffle) override { audio::musicBox.setShuffle(shuffle); }
    void loadMusicList(const std::string& path) override { audio::loadMusicDescriptors(path); }
    void playButtonClick() override { audio::playSoundOnce(L"button_clk"); }
    void stopMusic() override { audio::musicBox.stop(); }
    void releaseSoundDevice() override
    {
        if (soundDevice)
            soundDevice->drop();
        soundDevice = nullptr;
    }
};

ShellAudio service;

}

void registerAudioWithShell()
{
    shellAudio.install(&service);
}
