// The audio subsystem's side of the script utility functions. The music player keeps no current track yet, so
// the track functions keep their neutral answers.
#include "audio/internal/audio_script_services.h"

#include "audio/sound_registry.h"
#include "script/script_links.h"

namespace {

class AudioScriptLink : public ScriptAudioLink {
public:
    void playSound(const std::wstring& name) override { audio::playSoundOnce(name); }
};

} // namespace

void installAudioScriptServices()
{
    static AudioScriptLink link;
    scriptAudioLink.install(&link);
}
