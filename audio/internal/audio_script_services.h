// What the script utility functions ask of the audio subsystem.
#pragma once

// Installs the audio side of the script utility functions (playing a sound by name). Part of the library's
// registration.
void installAudioScriptServices();
