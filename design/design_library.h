// The design library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe's view of effects, the script host's
// design data files and the design script registrars. The program's entry calls it once at start-up, in folder order,
// before anything else runs.
void registerDesignLibrary();
