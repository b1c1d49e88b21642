// The orbit camera's settings. Its motion comes with the galaxy view.
#include "render/orbit_camera.h"

#include "app/config_keys.h"

namespace {
OrbitCamera cameraWithDefaultKeys()
{
    const ConfigSettings keys = defaultConfigSettings(ConfigReadContext{});
    OrbitCamera camera;
    setCameraControls(camera, keys.bFreeformCamera, keys.fVerticalSensitivity, keys.fHorizontalSensitivity,
                      keys.fZoomSpeed, keys.fMoveSpeed, keys.fPanSpeed);
    return camera;
}
} // namespace

OrbitCamera orbitCamera = cameraWithDefaultKeys();

// The camera gets its scene node, position and target with the galaxy view; until then there is nothing to aim.
void cameraAimAtTarget(OrbitCamera&, bool) { }

void setCameraControls(
    OrbitCamera& camera, bool freeform, float vertical, float horizontal, float zoom, float move, float pan)
{
    const bool changed = camera.freeform != freeform;
    camera.freeform = freeform;
    if (changed && camera.hasNode)
        cameraAimAtTarget(camera, true);
    camera.verticalSensitivity = vertical;
    camera.horizontalSensitivity = camera.horizontalSensitivityCopy = horizontal;
    camera.zoomSpeed = zoom;
    camera.moveSpeed = move;
    camera.panSpeed = pan;
}

