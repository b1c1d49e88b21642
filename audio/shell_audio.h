// The audio subsystem's service to the application shell.
#pragma once

// Makes the shell's audio service this library's; call before start-up.
void registerAudioWithShell();
