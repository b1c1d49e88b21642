// The app library's registration.
#pragma once

// The shell serves the libraries above it through its own functions and asks nothing of foundation, so this
// installs nothing; the program's entry calls it with the other registrations, in folder order, so that each
// library has its one place to install its links.
void registerAppLibrary();
