// The audio subsystem's service to the application shell.
#pragma once

// Makes the shell's audio service this library's (the library's registration).
void registerAudioWithShell();
