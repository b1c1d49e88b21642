// What the script utility functions ask of the audio subsystem.
#pragma once

// Fills the audio entries of the script utility services (playing a sound by name). Call before start-up.
void installAudioScriptServices();
