// The universe library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the session's universe, the script host's object hooks
// and the map-description registrar. The program's entry calls it once at start-up, in folder order, before anything
// else runs.
void registerUniverseLibrary();
