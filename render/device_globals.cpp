// The cached engine objects.
#include "render/device_globals.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IrrlichtDevice.h>

// Holds the engine pointers borrowed from one Irrlicht device, filled and cleared as a set by the
// function below.
DeviceGlobals deviceGlobals;

void initDeviceGlobals(irr::IrrlichtDevice* device)
{
    // Resetting before the null test leaves every pointer null for a null device and keeps none
    // from an earlier one.
    deviceGlobals = DeviceGlobals{};
    if (!device)
        return;
    deviceGlobals.device = device;
    deviceGlobals.driver = device->getVideoDriver();
    deviceGlobals.sceneManager = device->getSceneManager();
    deviceGlobals.collision =
        deviceGlobals.sceneManager ? deviceGlobals.sceneManager->getSceneCollisionManager() : nullptr;
    deviceGlobals.gui = device->getGUIEnvironment();
    deviceGlobals.fileSystem = device->getFileSystem();
    deviceGlobals.timer = device->getTimer();
    deviceGlobals.cursor = device->getCursorControl();
    deviceGlobals.logger = device->getLogger();
}
