// The GUI toolkit's service to the application shell.
#pragma once

// Makes the shell's GUI service this library's (the library's registration).
void registerGuiWithShell();
