// The orbit camera's record, its settings, the views it is told to take and its geometry helpers.
#include "render/orbit_camera.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/config_keys.h"
#include "app/event_handler.h"
#include "render/internal/camera_math.h"

using namespace irr;
using namespace camera_math;

OrbitCamera cameraWithDefaultKeys()
{
    const ConfigSettings keys = defaultConfigSettings(ConfigReadContext{});
    // The new camera has no node, so setting the controls cannot re-aim anything here.
    OrbitCamera camera;
    setCameraControls(camera, keys.bFreeformCamera, keys.fVerticalSensitivity, keys.fHorizontalSensitivity,
                      keys.fZoomSpeed, keys.fMoveSpeed, keys.fPanSpeed);
    return camera;
}

void setCameraControls(
    OrbitCamera& camera, bool freeform, float vertical, float horizontal, float zoom, float move, float pan)
{
    // The change must be noticed before the flag is overwritten, and the flag must be set before
    // the re-aim, because `cameraAimAtTarget` does nothing while the camera is not freeform.
    const bool switchedOn = freeform && !camera.freeform;
    camera.freeform = freeform;
    if (switchedOn)
        cameraAimAtTarget(camera, true);
    camera.pitchSensitivity = vertical;
    camera.yawSensitivity = horizontal;
    camera.zoomBase = zoom;
    camera.moveSpeed = move;
    camera.panSpeed = pan;
}

void cameraSetTopDown(OrbitCamera& camera, float tilt)
{
    // Only the wanted view is set, in the form the current mode uses; the shown one is left to the
    // smoothing in `updateCamera`.
    if (camera.freeform) {
        camera.targetOrientation =
            core::quaternion(-90.f * core::DEGTORAD, tilt * core::DEGTORAD, -90.f * core::DEGTORAD);
    } else {
        camera.targetPitch = float(wrap(double(tilt) - 90.0));
        camera.targetYaw = -90.f;
    }
}

void cameraAimAtTarget(OrbitCamera& camera, bool both)
{
    if (!camera.freeform || !camera.node)
        return;
    const core::vector3df d = camera.node->getTarget() - camera.node->getAbsolutePosition();
    if (nearZero(d))
        return; // no view direction to align to: a zero pitch would come out as NaN
    // For a view straight up or down the horizontal length is 0, and the division gives an
    // infinity that `atan` turns into plus or minus 90 degrees.
    const double pitch = std::atan(d.Y / std::sqrt(double(d.X) * d.X + double(d.Z) * d.Z));
    // Zero yaw looks along +X; a view along +Z gives -90 degrees.
    const double yaw = std::atan2(-double(d.Z), double(d.X));
    core::quaternion p;
    p.fromAngleAxis(float(pitch), core::vector3df(0, 0, 1));
    const core::quaternion q = hamilton(core::quaternion(0.f, float(yaw), 0.f), p);
    camera.targetOrientation = q;
    if (both)
        camera.currentOrientation = q;
}

// A distance of 360 gives 2; below 18 the scale stays at 0.1, so panning still works close up.
float getCameraPanScale(const OrbitCamera& camera) { return std::max(camera.distance / 180.f, 0.1f); }

float getCameraSpeedFactor(float value)
{
    if (appState.shiftDown.load(std::memory_order_relaxed))
        return value * 4.f;
    if (appState.altDown.load(std::memory_order_relaxed))
        return value * 0.3333f;
    return value;
}

// The turns are applied about X first, then Y, then Z. With angles (0, 0, 90) the vector (1, 0, 0)
// becomes (0, 1, 0).
core::vector3df rotateByEuler(const core::vector3df& v, const core::vector3df& euler)
{
    const double x = euler.X * core::DEGTORAD64, y = euler.Y * core::DEGTORAD64, z = euler.Z * core::DEGTORAD64;
    const double cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y), cz = std::cos(z),
                 sz = std::sin(z);
    return {float(v.X * (cy * cz) + v.Y * (sx * sy * cz - cx * sz) + v.Z * (cx * sy * cz + sx * sz)),
            float(v.X * (cy * sz) + v.Y * (sx * sy * sz + cx * cz) + v.Z * (cx * sy * sz - sx * cz)),
            float(-v.X * sy + v.Y * (sx * cy) + v.Z * (cx * cy))};
}

bool intersectThreePlanes(const core::plane3df& a, const core::plane3df& b, const core::plane3df& c,
                          core::vector3df& out)
{
    return a.getIntersectionWithPlanes(b, c, out);
}
