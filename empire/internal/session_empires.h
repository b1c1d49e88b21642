// The empire library's service to the game session.
#pragma once

// Makes the session's empire service this library's and registers the empire data files with the data-file table
// (the library's registration).
void registerEmpiresWithSession();
// Installs the empires' section of save files (the library's registration).
void installEmpireSaveSection();
