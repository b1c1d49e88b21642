// What the shell asks of the renderer: the engine globals and the orbit camera's settings.
#pragma once
#include "foundation/upward_link.h"

namespace irr {
class IrrlichtDevice;
}
struct ConfigSettings;
class ObjectGraphics;

class IShellRender {
public:
    virtual ~IShellRender() = default;
    // Main thread, once the device exists: caches its driver, scene manager, GUI environment, file system,
    // timer, cursor and logger. Null forgets them (shutdown).
    virtual void initDeviceGlobals(irr::IrrlichtDevice* device) = 0;
    // Applies bFreeformCamera and the Controls camera keys to the orbit camera at once.
    virtual void applyCameraSettings(const ConfigSettings& settings) = 0;

    // A galaxy of that size stands: the camera looks at most 1.3 times as far out and backs off at most 3 times.
    virtual void setGalaxyCameraBounds(float galaxySize) {}
    // A new game's opening view: the camera follows the homeworld's graphics and looks down on it from 600 units
    // tilted by 40 degrees (freeform: the orientation of the angles (-90, 40, -90) degrees; else pitch -50, yaw -90).
    virtual void viewHomeworld(ObjectGraphics* home) {}
    // The galaxy is going: the camera lets go of what it follows.
    virtual void releaseCameraTarget() {}

    // The empire image lists: how many flags and portraits, and the background whose key colour is `colour` (-1
    // for none).
    virtual unsigned empireFlagCount() const { return 0; }
    virtual unsigned empirePortraitCount() const { return 0; }
    virtual int empireBackgroundOf(unsigned colour) const { return -1; }
};

// Installed by the render library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellRender> shellRender;
