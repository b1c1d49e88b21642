// The orbit camera's inputs: turns, moves and zooms of the wanted view. The frame's update slides the node there.
#include "render/orbit_camera.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>

#include "render/internal/camera_math.h"
#include "render/objects/graphics_object.h"

using namespace irr;
using namespace camera_math;

namespace {

// Limits one call's turn to 25 degrees either way: a sensitivity of 0.5 at a rate of 80 asks for
// 40 and gets 25.
double turnStep(float sensitivity, float rate) { return std::clamp(double(sensitivity) * rate, -25.0, 25.0); }

// The wanted orientation stays within 90 degrees (in quaternion-dot terms) of the shown one; a dot product outside
// the arc cosine's domain refuses the turn too.
void turnFreeform(OrbitCamera& camera, const core::quaternion& increment)
{
    const core::quaternion candidate = hamilton(camera.targetOrientation, increment);
    const double dot = double(camera.currentOrientation.X) * candidate.X +
                       double(camera.currentOrientation.Y) * candidate.Y +
                       double(camera.currentOrientation.Z) * candidate.Z +
                       double(camera.currentOrientation.W) * candidate.W;
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
    // well.
    if (!(dot >= -1.0 && dot <= 1.0))
        return;
    // Below 90 degrees means a positive dot product: 0.5 is 60 degrees and passes, -0.2 is about
    // 101.5 and leaves the wanted orientation as it was.
    if (std::acos(dot) * core::RADTODEG64 < 90.0)
        camera.targetOrientation = candidate;
}

} // namespace

void cameraYaw(OrbitCamera& camera, float rate)
{
    if (!camera.node)
        return;
    const double d = turnStep(camera.yawSensitivity, rate);
    if (camera.freeform) {
        turnFreeform(camera, angleAxis(d, core::vector3df(0, -1, 0)));
        return;
    }
    // Refused whole, not clamped: the wanted yaw never runs more than 90 degrees ahead of the shown yaw.
    const double e = wrap(camera.targetYaw + d);
    // The difference is wrapped too, so yaws on either side of the seam compare by the short way:
    // shown 170, wanted 175 and a turn of 20 give -165, which is 25 ahead and not 335 behind.
    const double ahead = wrap(e - camera.currentYaw);
    if (ahead >= -90.0 && ahead <= 90.0)
        camera.targetYaw = float(e);
}

void cameraPitch(OrbitCamera& camera, float rate)
{
    if (!camera.node)
        return;
    const double d = turnStep(camera.pitchSensitivity, rate);
    // Pitch is clamped where yaw is refused: 70 plus 25 becomes 80. Stopping short of 90 keeps the
    // view from lining up with the fixed up vector (0, 1, 0) of angle mode.
    if (camera.freeform)
        turnFreeform(camera, angleAxis(d, core::vector3df(0, 0, 1)));
    else
        camera.targetPitch = float(std::clamp(camera.targetPitch + d, -80.0, 80.0));
}

void cameraRoll(OrbitCamera& camera, float rate)
{
    if (!camera.node || !camera.freeform)
        return; // angle mode has no roll
    // In freeform the camera sits at -X of its own frame and looks along +X, so a turn about X is
    // a roll.
    turnFreeform(camera, angleAxis(-turnStep(camera.pitchSensitivity, rate), core::vector3df(1, 0, 0)));
}

void cameraPan(OrbitCamera& camera, float side, float vertical)
{
    if (!camera.node)
        return;
    // Has to come before the destination changes: leaving the followed object overwrites the
    // destination with the node's present target, which would wipe out a pan already added.
    checkCameraFollowRange(camera);
    const double a = 3.0 * side, b = 3.0 * vertical;
    const core::vector3df v = camera.node->getTarget() - camera.node->getAbsolutePosition();
    const core::vector3df u = camera.node->getUpVector();
    if (camera.freeform) {
        camera.destination -= u * float(camera.panSpeed * b);
        camera.destination += u.crossProduct(normalisedTo(v, a)) * camera.panSpeed;
    } else {
        // The fixed up vector is not square to a pitched view, so two cross products give the
        // screen's own sideways and upward directions. Subtracting v x u equals adding u x v, so
        // both modes pan the same way.
        const core::vector3df s = v.crossProduct(u);
        const core::vector3df screenUp = s.crossProduct(v);
        camera.destination -= normalisedTo(screenUp, b) * camera.panSpeed;
        camera.destination -= normalisedTo(s, a) * camera.panSpeed;
    }
    clampToPanLimit(camera);
}

void cameraMoveForward(OrbitCamera& camera, float amount)
{
    if (!camera.node || amount == 0)
        return;
    checkCameraFollowRange(camera);
    // A positive amount moves the destination against the view, toward the camera.
    camera.destination -= normalisedTo(camera.node->getTarget() - camera.node->getAbsolutePosition(), amount);
    clampToPanLimit(camera);
}

void cameraPanPlanar(OrbitCamera& camera, float side, float up, float forward)
{
    if (!camera.node)
        return;
    checkCameraFollowRange(camera);
    const core::vector3df d = camera.node->getAbsolutePosition() - camera.node->getTarget();
    // Both directions are flattened to the XZ plane, so pitch does not shorten a pan. With the eye
    // 10 along +Z from the target, right is (-1, 0, 0) and back is (0, 0, 1).
    core::vector3df right = normalisedTo(core::vector3df(-d.Z, 0, d.X), 1.0);
    const core::vector3df back = normalisedTo(core::vector3df(d.X, 0, d.Z), 1.0);
    if (camera.node->getUpVector().Y < 0)
        right = -right; // upside down: the screen's right is the world's left
    camera.destination += right * side + core::vector3df(0, up, 0) + back * forward;
    clampToPanLimit(camera);
}

void cameraZoom(OrbitCamera& camera, float steps)
{
    if (!camera.node || steps == 0)
        return;
    camera.distance = float(camera.distance * std::pow(double(camera.zoomBase), double(steps)));
    if (camera.distance > camera.maxDistance) {
        camera.distance = camera.maxDistance;
        return;
    }
    float least = 1.f;
    // Radius 4 gives a least distance of 6. The maximum is applied last and wins if the least
    // exceeds it.
    if (camera.followed && 1.5f * camera.followed->radius > 1.f)
        least = 1.5f * camera.followed->radius;
    camera.distance = std::min(std::max(camera.distance, least), camera.maxDistance);
}

void cameraZoomToRay(OrbitCamera& camera, const core::line3df& ray, float steps)
{
    if (!camera.node || steps == 0)
        return;
    cameraStopFollowing(camera);
    const double f = std::pow(double(camera.zoomBase), double(steps));
    // A step past either limit is refused whole, so the destination does not drift while the
    // distance stands still.
    if ((f < 1 && camera.distance * f < 2.5) || (f > 1 && camera.distance * f > camera.maxDistance))
        return;
    const core::vector3df at = camera.node->getAbsolutePosition();
    const float a = at.getDistanceFrom(camera.node->getTarget());
    // Reversing a zoom that is still sliding starts from the distance on screen, not from the old
    // goal.
    if ((f < 1 && camera.distance > a) || (f > 1 && camera.distance < a))
        camera.distance = a;
    const core::vector3df p = at + normalisedTo(ray.end - ray.start, a); // on the ray at the present distance
    // Scales the destination about p by the same factor as the distance, so the settled eye moves
    // straight toward p and p keeps its place on the screen. With f 0.8 the destination goes a
    // fifth of the way to p.
    camera.destination = p * float(1 - f) + camera.destination * float(f);
    camera.distance = float(camera.distance * f);
}

void cameraZoomToPoint(OrbitCamera& camera, const core::vector3df& point, float steps, float minimum)
{
    if (!camera.node || steps == 0)
        return;
    cameraStopFollowing(camera);
    const double f = std::pow(double(camera.zoomBase), double(steps));
    // Tests the eye, not the destination: 100 away with f 0.5 would end at 50, so a minimum of 60
    // refuses the step.
    if (f < 1 && camera.node->getAbsolutePosition().getDistanceFrom(point) * f < minimum)
        return;
    const double m = camera.distance * f;
    if (f > 1) {
        if (m > camera.maxDistance)
            return;
        camera.distance = float(m);
    } else if (m > 2.5) {
        camera.distance = float(m); // closer than 2.5 only the destination moves
    }
    camera.destination = camera.destination * float(f) + point * float(1 - f);
}
