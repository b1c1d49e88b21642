// The app library's own save and load drivers.
#pragma once

// Installs them as the session's save drivers (the library's registration).
void installSaveDrivers();
