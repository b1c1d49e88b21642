// The render library's registration.
#pragma once

// Installs what this library provides to the libraries below it: the universe's view of graphics objects and the
// shell's render service. The program's entry calls it once at start-up, in folder order, before anything else runs.
void registerRenderLibrary();
