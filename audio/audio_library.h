// The audio library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the shell's sound and music service, the script
// host's sound functions and the effector definitions' sound lookups. The program's entry calls it once at
// start-up, in folder order, before anything else runs.
void registerAudioLibrary();
