// The net library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the shell's network shutdown, the universe's and the
// script host's view of the network. The program's entry calls it once at start-up, in folder order, before anything
// else runs.
void registerNetLibrary();
