// The renderer's service to the application shell.
#pragma once

// Makes the shell's render service this library's (the library's registration).
void registerRenderWithShell();
// Installs the orbit camera's section of save files (the library's registration).
void installCameraSaveSection();
