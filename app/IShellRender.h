// What the shell asks of the renderer: the engine globals and the orbit camera's settings.
#pragma once
#include "foundation/upward_link.h"

namespace irr {
class IrrlichtDevice;
}
struct ConfigSettings;

class IShellRender {
public:
    virtual ~IShellRender() = default;
    // Main thread, once the device exists: caches its driver, scene manager, GUI environment, file system,
    // timer, cursor and logger. Null forgets them (shutdown).
    virtual void initDeviceGlobals(irr::IrrlichtDevice* device) = 0;
    // Applies bFreeformCamera and the Controls camera keys to the orbit camera at once.
    virtual void applyCameraSettings(const ConfigSettings& settings) = 0;
};

// Installed by the render library's registration; until then the null default (a service that does nothing).
extern UpwardLink<IShellRender> shellRender;
