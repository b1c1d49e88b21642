// What the libraries above the shell put on every engine device our start-up creates, before any file is read
// through it: the checked loaders and archives that stand between a mod's files and the engine's own readers.
#pragma once

namespace irr {
class IrrlichtDevice;
}

// One library's setup of a new device. Main thread, once per device, right after the device exists.
using DeviceHook = void (*)(irr::IrrlichtDevice* device);

// At registration, before the program's entry creates a device. Hooks run in the order they were added; adding the
// same hook again changes nothing, so a test that registers the libraries twice gets each loader once.
void addDeviceHook(DeviceHook hook);

// Runs every hook on `device` (null does nothing). The start-up calls it after each device it creates, and so must
// a test that makes its own device and wants it to read files as the program does.
void runDeviceHooks(irr::IrrlichtDevice* device);
