// The orbit camera's motion: following an object, and the per-frame step that slides the node toward the wanted
// view.
#include "render/orbit_camera.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>

#include "render/device_globals.h"
#include "render/objects/graphics_object.h"

using namespace irr;

namespace {

float wrapDegrees(float angle)
{
    angle = std::fmod(angle + 180.f, 360.f);
    return (angle < 0 ? angle + 360.f : angle) - 180.f;
}

bool followsLive(const OrbitCamera& camera) { return camera.followed && camera.followed->isLive(); }

core::vector3df followedPlace(const OrbitCamera& camera)
{
    return camera.followed->getNode()->getAbsolutePosition();
}

core::vector3df frustumCorner(const scene::SViewFrustum& f, scene::SViewFrustum::VFPLANES a,
                              scene::SViewFrustum::VFPLANES b, scene::SViewFrustum::VFPLANES c)
{
    core::vector3df corner;
    f.planes[a].getIntersectionWithPlanes(f.planes[b], f.planes[c], corner);
    return corner;
}

// 3 x pixels per world unit at unit distance, from the far plane's size and the screen's.
float measureScreenScale(scene::ICameraSceneNode& node)
{
    const scene::SViewFrustum& f = *node.getViewFrustum();
    using P = scene::SViewFrustum;
    const core::vector3df topLeft = frustumCorner(f, P::VF_FAR_PLANE, P::VF_TOP_PLANE, P::VF_LEFT_PLANE);
    const core::vector3df topRight = frustumCorner(f, P::VF_FAR_PLANE, P::VF_TOP_PLANE, P::VF_RIGHT_PLANE);
    const core::vector3df bottomLeft = frustumCorner(f, P::VF_FAR_PLANE, P::VF_BOTTOM_PLANE, P::VF_LEFT_PLANE);
    const float area = (topLeft - topRight).getLength() * (topLeft - bottomLeft).getLength();
    const core::dimension2du screen =
        deviceGlobals.driver ? deviceGlobals.driver->getScreenSize() : core::dimension2du(800, 600);
    if (area <= 0)
        return 0;
    return 3.f * node.getFarValue() * std::sqrt(float(screen.getArea())) / std::sqrt(area);
}

} // namespace

void cameraStopFollowing(OrbitCamera& camera)
{
    if (!camera.followed)
        return;
    if (camera.node)
        camera.destination = camera.node->getTarget();
    camera.anchor = core::vector3df();
    releaseGraphicsObject(camera.followed);
    camera.followed = nullptr;
}

void cameraFollowObject(OrbitCamera& camera, graphicsObject* target, bool far)
{
    if (!target) {
        cameraStopFollowing(camera);
        return;
    }
    target->grab();
    if (camera.followed)
        releaseGraphicsObject(camera.followed);
    camera.followed = target;
    camera.anchor = target->getNode()->getAbsolutePosition();
    camera.destination = core::vector3df();
    if (far)
        camera.distance = 5.f * target->radius;
    else
        camera.distance = std::max(camera.distance, 2.5f * target->radius);
    camera.distance = std::max(camera.distance, 2.5f);
}

void setCameraNode(OrbitCamera& camera, scene::ICameraSceneNode* node)
{
    if (camera.followed) {
        releaseGraphicsObject(camera.followed);
        camera.followed = nullptr;
    }
    camera.node = node;
    camera.hasNode = node != nullptr;
    if (!node)
        return;
    camera.destination = node->getTarget();
    camera.anchor = core::vector3df();
    camera.currentDistance = camera.distance = node->getAbsolutePosition().getDistanceFrom(node->getTarget());
    updateCamera(camera, 0.01f);
}

// Angle mode: the target slides onto the anchor plus destination, the angles and the distance toward the wanted
// ones, each by the same fraction of the way per step.
void updateCamera(OrbitCamera& camera, float seconds)
{
    scene::ICameraSceneNode* node = camera.node;
    if (!node)
        return;
    const float k = std::clamp(1.f - std::pow(0.0004f, seconds), 0.f, 1.f);
    camera.currentPitch = (1 - k) * camera.currentPitch + k * camera.pitch;
    camera.currentYaw = wrapDegrees(camera.currentYaw + k * wrapDegrees(camera.yaw - camera.currentYaw));
    node->setUpVector(core::vector3df(0, 1, 0));

    if (camera.followed && !followsLive(camera))
        cameraStopFollowing(camera);
    const core::vector3df rel = node->getTarget() - camera.anchor;
    const core::vector3df anchor = camera.followed ? followedPlace(camera) : core::vector3df();
    camera.currentDistance =
        node->getAbsolutePosition().getDistanceFrom(node->getTarget()) * (1 - k) + camera.distance * k;
    const core::vector3df target = anchor + rel * (1 - k) + camera.destination * k;
    node->setTarget(target);

    const float p = camera.currentPitch * core::DEGTORAD, y = camera.currentYaw * core::DEGTORAD;
    const core::vector3df back(std::cos(y) * std::cos(p), std::sin(p), std::sin(y) * std::cos(p));
    node->setPosition(target - back * camera.currentDistance);
    node->updateAbsolutePosition();
    node->setTarget(target); // a camera node's target is absolute; setting the position does not move it
    camera.position = node->getAbsolutePosition();
    node->render(); // recalculates the view frustum for the screen scale (draws nothing)
    camera.screenScale = measureScreenScale(*node);
    camera.anchor = anchor;
}
