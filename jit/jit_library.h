// The JIT library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the compiler of generated code that every game
// session's engines use. The program's entry calls it once at start-up, in folder order, before anything else runs.
void registerJitLibrary();
