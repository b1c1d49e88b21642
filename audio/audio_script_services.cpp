// The audio subsystem's entries of the script utility services. The music player keeps no current track yet, so
// the track functions keep their neutral answers.
#include "audio/audio_script_services.h"

#include "audio/sound_registry.h"
#include "script/utility_services.h"

void installAudioScriptServices()
{
    utilityServices.playSound = audio::playSoundOnce;
}
