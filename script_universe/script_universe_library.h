// The script_universe library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe object types on both engines and the
// variable snapshot's view of them. The program's entry calls it once at start-up, in folder order, before anything
// else runs.
void registerScriptUniverseLibrary();
