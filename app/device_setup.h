// What the libraries above the shell add to each engine device as soon as start-up has made it (image and mesh
// loaders, file archives), so that nothing loads through the device before they are in place.
#pragma once

namespace irr {
class IrrlichtDevice;
}

// One library's additions to a fresh device. Main thread; the device owns what the step adds to it.
using DeviceSetupStep = void (*)(irr::IrrlichtDevice* device);

// Library registration, before start-up: the steps run in the order they were added, each once per device.
void addDeviceSetupStep(DeviceSetupStep step);
// Start-up, main thread, right after each device is made.
void runDeviceSetupSteps(irr::IrrlichtDevice* device);
