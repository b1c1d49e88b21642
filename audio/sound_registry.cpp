// The sound registry. Sound descriptor files fill it with the audio subsystem; until then every lookup gives
// the fallback sound.
#include "audio/sound_registry.h"

#include "audio/ISoundDevice.h"

namespace audio {

namespace {

class SilentSource : public ISoundSource {
public:
    const std::wstring& name() const override { return empty; }

private:
    std::wstring empty;
};

}

ISoundSource* fallbackSound()
{
    static ISoundSource* fallback = new SilentSource; // lives for the whole process: never dropped
    return fallback;
}

ISoundSource* findSound(const std::wstring&)
{
    return fallbackSound();
}

void playSoundOnce(const std::wstring& name)
{
    ISoundSource* source = findSound(name);
    if (source == fallbackSound() || !soundDevice)
        return;
    if (ISound* playing = soundDevice->play(source, false, false))
        playing->drop();
}

}
