// Opening the sound device. The OpenAL device comes with the audio subsystem; until then every start gets the
// silent device.
#include "audio/internal/CSilentSoundDevice.h"

namespace audio {

ISoundDevice* soundDevice = nullptr;

ISoundDevice* createSoundDevice(const std::string&)
{
    return new CSilentSoundDevice;
}

}
