// The app library's registration.
#include "app/app_library.h"

void installSaveDrivers();

void registerAppLibrary() { installSaveDrivers(); }
