// The script host's services to the application shell.
#pragma once

// Makes the shell's script service (the script test and the interface documentation) this library's, and starts
// following the mouse for the script utility functions. Part of the library's registration.
void registerScriptsWithShell();
