// What the libraries add to an engine device the moment it exists: file archives, image and mesh loaders.
#pragma once

namespace irr {
class IrrlichtDevice;
}

// One step run on every device start-up creates, before anything opens a file through it.
using DeviceCreatedHook = void (*)(irr::IrrlichtDevice* device);

// Each library's registration adds its steps (main thread, before the first device); they run in the order
// added. A step added twice (a test that registers again) runs once.
void addDeviceCreatedHook(DeviceCreatedHook hook);

// Start-up calls this right after each device it creates: the file device, the engine device and the script
// test's device. Main thread.
void runDeviceCreatedHooks(irr::IrrlichtDevice* device);
