// The audio library's registration.
#include "audio/audio_library.h"

#include "audio/internal/audio_script_services.h"
#include "audio/internal/effector_sounds.h"
#include "audio/internal/object_sounds_service.h"
#include "audio/internal/shell_audio.h"

// Hands static service objects to the links of other libraries; the sound device itself opens
// later, through the shell's service.
void registerAudioLibrary()
{
    registerAudioWithShell();
    installAudioScriptServices();
    installEffectorSounds();
    installObjectSounds();
}
