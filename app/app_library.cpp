// The app library's registration.
#include "app/app_library.h"

#include <irrlicht/IrrlichtDevice.h>

#include "app/device_hooks.h"
#include "app/internal/save_drivers.h"
#include "foundation/checked_file_archive.h"

namespace {

// First of the device steps: every file the engine opens from then on is checked to be a bounded regular file.
void addCheckedFiles(irr::IrrlichtDevice* device) { addCheckedFileArchive(device->getFileSystem()); }

} // namespace

void registerAppLibrary()
{
    installSaveDrivers();
    addDeviceCreatedHook(addCheckedFiles);
}
