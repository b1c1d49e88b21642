// The script host's service to the game session.
#pragma once

// Makes the session's script service this library's (the library's registration).
void registerScriptsWithSession();
// Installs the script modules' section of save files (the library's registration).
void installModuleDataSection();
