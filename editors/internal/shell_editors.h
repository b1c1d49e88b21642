// The developer editors' service to the application shell.
#pragma once

// Makes the shell's editor service this library's (the library's registration).
void registerEditorsWithShell();
