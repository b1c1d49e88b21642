// The sound device that plays nothing: used when no real device opens.
#pragma once
#include "audio/ISoundDevice.h"

namespace audio {

class CSilentSoundDevice : public ISoundDevice {
public:
    ISound* play(ISoundSource*, bool, bool) override { return nullptr; }
    void setMasterVolume(float volume) override { volume_ = volume; }
    float masterVolume() const override { return volume_; }
    std::vector<std::string> getDeviceNames() const override { return {}; }
    void setListener(const irr::core::vector3df&, const irr::core::vector3df&, const irr::core::vector3df&,
        const irr::core::vector3df&) override
    {
    }

private:
    float volume_ = 1;
};

}
