// The universe's service to the game session.
#pragma once

// Makes the session's universe service this library's and registers the planet types with the data-file table (the
// library's registration).
void registerUniverseWithSession();
// Installs the object tree, next-UID and gas-sprite sections of save files (the library's registration).
void installUniverseSaveSections();
