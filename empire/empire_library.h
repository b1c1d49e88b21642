// The empire library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe's view of empires, the game session's
// empire service, the script host's empire functions and the empire script registrars. The program's entry calls it
// once at start-up, in folder order, before anything else runs.
void registerEmpireLibrary();
