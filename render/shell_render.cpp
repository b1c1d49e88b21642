// The shell's render service over the device globals and the orbit camera.
#include "render/internal/shell_render.h"

#include "app/IShellRender.h"
#include "app/config_settings.h"
#include "render/device_globals.h"
#include "render/orbit_camera.h"

namespace {

class ShellRender : public IShellRender {
public:
    void initDeviceGlobals(irr::IrrlichtDevice* device) override { ::initDeviceGlobals(device); }
    void applyCameraSettings(const ConfigSettings& s) override
    {
        setCameraControls(orbitCamera, s.bFreeformCamera, s.fVerticalSensitivity, s.fHorizontalSensitivity,
            s.fZoomSpeed, s.fMoveSpeed, s.fPanSpeed);
    }
};

ShellRender service;

}

void registerRenderWithShell()
{
    shellRender.install(&service);
}
