// The shell's render service over the device globals and the orbit camera.
#include "render/internal/shell_render.h"

#include "app/IShellRender.h"
#include "app/config_settings.h"
#include "render/render_state.h"
#include "render/internal/driver_memory.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/view/empire_images.h"

namespace {

// Passes the shell's calls on to the device globals, the orbit camera in renderState and the
// empire image lists. It holds no state of its own, so the single static instance can be installed
// once and stay valid for the run.
class ShellRender : public IShellRender {
public:
    // The :: matters: the bare name would find this method again and recurse.
    void initDeviceGlobals(irr::IrrlichtDevice* device) override
    {
        ::initDeviceGlobals(device);
        if (device)
            keepDriverScratchMemory();
    }
    void applyCameraSettings(const ConfigSettings& s) override
    {
        setCameraControls(renderState.orbitCamera, s.bFreeformCamera, s.fVerticalSensitivity, s.fHorizontalSensitivity,
            s.fZoomSpeed, s.fMoveSpeed, s.fPanSpeed);
    }
    void setGalaxyCameraBounds(float galaxySize) override
    {
        // A galaxy of size 1000 gives a panLimit of 1300 and a maxDistance of 3000.
        renderState.orbitCamera.panLimit = galaxySize * 1.3f;
        renderState.orbitCamera.maxDistance = galaxySize * 3.f;
    }
    // The key action camera_reset's view, after following the homeworld.
    void viewHomeworld(ObjectGraphics* home) override
    {
        cameraFollowObject(renderState.orbitCamera, sceneGraphics(home), false);
        cameraSetTopDown(renderState.orbitCamera, 40.f);
        renderState.orbitCamera.distance = 600.f;
    }
    void releaseCameraTarget() override { cameraFollowObject(renderState.orbitCamera, nullptr, false); }
    // Entries whose texture did not load are counted too.
    unsigned empireFlagCount() const override { return getFlagCount(); }
    unsigned empirePortraitCount() const override { return getPortraitCount(); }
    // An index in file order, or -1 for an unlisted colour, where findEmpireBackground would fall
    // back to the first entry.
    int empireBackgroundOf(unsigned colour) const override { return getBackgroundID(colour); }
};

ShellRender service;

}

void registerRenderWithShell()
{
    shellRender.install(&service);
}
