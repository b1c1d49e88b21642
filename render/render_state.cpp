// The render library's session state and the cache of the device's objects.
#include "render/render_state.h"

#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/ISceneManager.h>
#include <irrlicht/IrrlichtDevice.h>

#include "render/particles/internal/particle_stages.h"

// Holds the render library's one shared state record and fills its cache of engine pointers from
// the device. Construction sets only the default camera and aiming points; the engine pointers
// stay null until initDeviceGlobals runs.
RenderState::RenderState() : orbitCamera(cameraWithDefaultKeys()), meshAimingPoints(defaultMeshAimingPoints()) { }

RenderState renderState;

void initDeviceGlobals(irr::IrrlichtDevice* device)
{
    DeviceObjects& objects = renderState.device;
    // Cleared before the null test, so that a null device leaves no pointer from an earlier one
    // behind.
    objects = DeviceObjects{};
    if (!device)
        return;
    objects.device = device;
    objects.driver = device->getVideoDriver();
    objects.sceneManager = device->getSceneManager();
    objects.collision = objects.sceneManager ? objects.sceneManager->getSceneCollisionManager() : nullptr;
    objects.gui = device->getGUIEnvironment();
    objects.fileSystem = device->getFileSystem();
    objects.timer = device->getTimer();
    objects.cursor = device->getCursorControl();
    objects.logger = device->getLogger();
}
