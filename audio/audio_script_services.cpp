// The audio subsystem's side of the script utility functions: named sounds and the music box's track queries.
#include "audio/internal/audio_script_services.h"

#include "audio/CMusicBox.h"
#include "audio/audio_state.h"
#include "audio/sound_registry.h"
#include "script/script_links.h"

namespace {

class AudioScriptLink : public ScriptAudioLink {
public:
    void playSound(const std::wstring& name) override { audio::playSoundOnce(name); }
    std::wstring currentTrackName() const override { return audio::audioState.musicBox.getCurrentTrackName(); }
    unsigned currentTrackIndex() const override { return unsigned(audio::audioState.musicBox.getCurrentTrackIndex()); }
    unsigned currentTrackTimeLeft() const override
    {
        return unsigned(audio::audioState.musicBox.getCurrentTrackTimeLeft());
    }
};

} // namespace

void installAudioScriptServices()
{
    static AudioScriptLink link;
    scriptAudioLink.install(&link);
}
