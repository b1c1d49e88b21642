// The app library's registration.
#pragma once

// Installs the save drivers and the app's own step on each new engine device (app/device_hooks.h); the program's
// entry calls it with the other registrations, in folder order, so that each library has its one place to install
// its links.
void registerAppLibrary();
