// The app library's registration.
#include "app/app_library.h"

#include "app/internal/save_drivers.h"

void registerAppLibrary() { installSaveDrivers(); }
