// What the shell asks of the audio subsystem: the sound device, the music player and the click sound.
#pragma once
#include <string>
#include <vector>

#include <irrlicht/vector3d.h>

#include "foundation/upward_link.h"

class IShellAudio {
public:
    virtual ~IShellAudio() = default;
    // Opens the named sound device (empty: the system's default); falls back to the silent device.
    virtual void createSoundDevice(const std::string& driverName) = 0;
    // The names of the sound devices the system offers.
    virtual std::vector<std::string> deviceNames() const = 0;
    virtual void setMasterVolume(float volume) = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual void setMusicShuffle(bool shuffle) = 0;
    // Reads the music list (the music descriptor file) into the music player.
    virtual void loadMusicList(const std::string& path) = 0;
    // Plays "button_clk" unless the sound registry lacks it.
    virtual void playButtonClick() = 0;
    virtual void stopMusic() = 0;
    // Ends the music box's threads and drops the program's reference to the sound device (shutdown).
    virtual void releaseSoundDevice() = 0;
    // The session's sounds (main thread, while resources load): the table is emptied, then the error sound and
    // each sound descriptor file load in order. Until the rendering resources load them, the session's resource
    // step calls this. The sounds stay until the next load or the device's release, so the menus keep theirs.
    // The base game's sounds for the menus before any session ran: every "sfx.txt" under "Sounds/" (start-up).
    virtual void loadMenuSounds() { }
    // Drops every sound of the table and the error sound.
    virtual void unloadSounds() { }
    // Each drawn frame, main thread: the camera's position, velocity, target and up vector.
    virtual void setListener(const irr::core::vector3df& position, const irr::core::vector3df& velocity,
        const irr::core::vector3df& target, const irr::core::vector3df& up)
    {
    }
};

// Installed by the audio library's registration; until then the null default (a silent service).
extern UpwardLink<IShellAudio> shellAudio;
