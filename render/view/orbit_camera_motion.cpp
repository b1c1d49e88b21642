// The orbit camera's motion: following an object, binding the node, and the per-frame step that slides the node
// toward the wanted view.
#include "app/app_state.h"
#include "render/orbit_camera.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/event_handler.h"
#include "foundation/random.h"
#include "render/render_state.h"
#include "render/internal/camera_math.h"
#include "render/objects/graphics_object.h"
#include "universe/generic_object.h"

using namespace irr;
using namespace camera_math;

namespace {

bool followsLive(const OrbitCamera& camera)
{
    return camera.followed && camera.followed->isLive() && camera.followed->getNode();
}

core::vector3df followedPlace(const OrbitCamera& camera) { return camera.followed->getNode()->getAbsolutePosition(); }
core::vector3df followedRotation(const OrbitCamera& camera) { return camera.followed->getNode()->getRotation(); }

core::vector3df frustumCorner(const scene::SViewFrustum& f, scene::SViewFrustum::VFPLANES a,
                              scene::SViewFrustum::VFPLANES b, scene::SViewFrustum::VFPLANES c)
{
    core::vector3df corner; // a corner that fails stays at the origin
    intersectThreePlanes(f.planes[a], f.planes[b], f.planes[c], corner);
    return corner;
}

// 3 x pixels per world unit at unit distance, from the far plane's size and the screen's.
float measureScreenScale(scene::ICameraSceneNode& node)
{
    node.render(); // recomputes the view frustum from the new place (draws nothing)
    const scene::SViewFrustum& f = *node.getViewFrustum();
    using P = scene::SViewFrustum;
    const core::vector3df topLeft = frustumCorner(f, P::VF_FAR_PLANE, P::VF_TOP_PLANE, P::VF_LEFT_PLANE);
    const core::vector3df topRight = frustumCorner(f, P::VF_FAR_PLANE, P::VF_TOP_PLANE, P::VF_RIGHT_PLANE);
    const core::vector3df bottomLeft = frustumCorner(f, P::VF_FAR_PLANE, P::VF_BOTTOM_PLANE, P::VF_LEFT_PLANE);
    const double area = double((topLeft - topRight).getLength()) * (topLeft - bottomLeft).getLength();
    const core::dimension2du screen =
        renderState.device.driver ? renderState.device.driver->getScreenSize() : core::dimension2du(800, 600);
    if (area <= 0)
        return 0;
    return float(3.0 * node.getFarValue() * std::sqrt(double(screen.getArea())) / std::sqrt(area));
}

// Step 1: the keys' movement per call, faster with shift and slower with alt.
double movementScale(const OrbitCamera& camera, float dt)
{
    double s = double(camera.moveSpeed) * dt * 240.0;
    if (appState.shiftDown.load(std::memory_order_relaxed))
        s *= 4;
    else if (appState.altDown.load(std::memory_order_relaxed))
        s *= 0.3333;
    return s * std::max(camera.distance / 180.0, 0.1);
}

// Steps 2 to 4: the held keys turn by the sensitivity per call, and move by the scale above.
void applyRates(OrbitCamera& camera, double h)
{
    if (camera.turnRates.getLengthSQ() > 0) {
        cameraYaw(camera, camera.turnRates.X);
        cameraPitch(camera, camera.turnRates.Y);
        cameraRoll(camera, camera.turnRates.Z);
    }
    if (camera.moveRates.getLengthSQ() > 0) {
        const core::vector3df m = normalisedTo(camera.moveRates, 1.0);
        cameraPan(camera, float(m.X * h), float(m.Y * h));
        cameraMoveForward(camera, float(m.Z * h));
    }
    const core::vector3df& w = camera.worldMoveRates;
    if (w.getLengthSQ() > 0)
        cameraPanPlanar(camera, float(w.X * h), float(w.Y * h), float(w.Z * h));
}

// Step 6: the shown view turns toward the wanted one; answers the Euler angles (degrees) that place the camera.
core::vector3df smoothOrientation(OrbitCamera& camera, float k)
{
    scene::ICameraSceneNode& node = *camera.node;
    if (!camera.freeform) {
        camera.currentPitch = (1 - k) * camera.currentPitch + k * camera.targetPitch;
        camera.currentYaw = float(wrap(camera.currentYaw + k * wrap(double(camera.targetYaw) - camera.currentYaw)));
        node.setUpVector(core::vector3df(0, 1, 0));
        return {0, camera.currentPitch, camera.currentYaw};
    }
    core::quaternion& target = camera.targetOrientation;
    if (target.X * target.X + target.Y * target.Y + target.Z * target.Z + target.W * target.W != 1.f)
        target.normalize();
    camera.currentOrientation.slerp(camera.currentOrientation, target, k);
    core::vector3df e;
    camera.currentOrientation.toEuler(e);
    e *= core::RADTODEG;
    node.setUpVector(normalisedTo(rotateByEuler(core::vector3df(0, 1, 0), e), 1.0));
    return e;
}

float blendedDistance(const OrbitCamera& camera, float k)
{
    const scene::ICameraSceneNode& node = *camera.node;
    return node.getAbsolutePosition().getDistanceFrom(node.getTarget()) * (1 - k) + camera.distance * k;
}

// Step 9: answers the new anchor (the origin unless the normal mode follows a live object).
core::vector3df placeTarget(OrbitCamera& camera, float k)
{
    scene::ICameraSceneNode& node = *camera.node;
    core::vector3df anchor;
    switch (camera.targetMode) {
    case camNormal: {
        if (camera.followed && !followsLive(camera))
            cameraStopFollowing(camera); // the anchor is the origin now: the step's measures are taken again
        if (camera.followed)
            anchor = followedPlace(camera);
        const core::vector3df rel = node.getTarget() - camera.anchor;
        node.setTarget(anchor + rel * (1 - k) + camera.destination * k);
        break;
    }
    case camObject:
    case camObjectForward:
        if (!camera.followed)
            break;
        if (!followsLive(camera)) {
            cameraStopFollowing(camera);
            camera.targetMode = camNormal;
        } else if (camera.targetMode == camObject) {
            node.setTarget(followedPlace(camera));
        } else {
            node.setTarget(followedPlace(camera) + rotateByEuler(core::vector3df(0, 0, -1), followedRotation(camera)));
        }
        break;
    default: // static, or a mode only a damaged save could hold: the target stays
        break;
    }
    return anchor;
}

// Step 10.
void placePosition(OrbitCamera& camera, const core::vector3df& e)
{
    scene::ICameraSceneNode& node = *camera.node;
    switch (camera.positionMode) {
    case camNormal:
        if (camera.freeform) {
            node.setPosition(node.getTarget() + rotateByEuler(core::vector3df(-camera.currentDistance, 0, 0), e));
        } else {
            const double p = camera.currentPitch * core::DEGTORAD64, y = camera.currentYaw * core::DEGTORAD64;
            const double d = camera.currentDistance;
            const core::vector3df back(float(d * std::cos(y) * std::cos(p)), float(d * std::sin(p)),
                                       float(d * std::sin(y) * std::cos(p)));
            node.setPosition(node.getTarget() - back);
        }
        break;
    case camObject:
    case camObjectForward:
        if (!camera.followed)
            break;
        if (!followsLive(camera)) {
            cameraStopFollowing(camera);
            camera.positionMode = camNormal;
        } else if (camera.positionMode == camObject) {
            node.setPosition(followedPlace(camera) + camera.offset);
        } else {
            node.setPosition(followedPlace(camera) + rotateByEuler(camera.offset, followedRotation(camera)));
        }
        break;
    default:
        break;
    }
}

// Step 13: the target jumps by up to shake x the camera-to-target distance, in the screen's plane.
void shakeTarget(OrbitCamera& camera)
{
    scene::ICameraSceneNode& node = *camera.node;
    const core::vector3df v = node.getTarget() - node.getAbsolutePosition();
    const double length = v.getLength();
    const core::vector3df u = node.getUpVector();
    const core::vector3df s = normalisedTo(v, 1.0).crossProduct(u);
    const double angle = mtNext() / 4294967296.0 * 2 * core::PI64;
    const double r = mtNext() / 4294967296.0 * length * camera.shake;
    node.setTarget(node.getTarget() + s * float(r * std::cos(angle)) + u * float(r * std::sin(angle)));
}

} // namespace

void cameraStopFollowing(OrbitCamera& camera)
{
    if (!camera.followed)
        return;
    if (camera.node)
        camera.destination = camera.node->getTarget(); // absolute, since the anchor becomes the origin
    camera.anchor = core::vector3df();
    graphicsObject* followed = camera.followed;
    camera.followed = nullptr;
    releaseGraphicsObject(followed);
}

void checkCameraFollowRange(OrbitCamera& camera)
{
    if (!camera.followed || !camera.followed->getObject() || !camera.followed->getNode())
        return;
    const float limit = std::max(std::min(24.f * camera.followed->radius, 1000.f), 10.f);
    // Where it is drawn: the object's own position changes on its processing thread while the frame runs.
    if (camera.position.getDistanceFrom(camera.followed->getNode()->getAbsolutePosition()) > limit)
        cameraStopFollowing(camera);
}

void cameraFollowObject(OrbitCamera& camera, graphicsObject* object, bool far)
{
    if (!object) {
        cameraStopFollowing(camera);
        return;
    }
    object->grab();
    if (camera.followed)
        releaseGraphicsObject(camera.followed);
    camera.followed = object;
    const core::vector3df at = object->getNode() ? object->getNode()->getAbsolutePosition() : core::vector3df();
    camera.anchor = at;
    camera.destination = core::vector3df();
    if (far)
        camera.distance = 5.f * object->radius;
    else if (2.5f * object->radius > camera.distance)
        camera.distance = 2.5f * object->radius;
    camera.distance = std::max(camera.distance, 2.5f);
    if (!camera.node)
        return;
    // The target moves along the present view to the object's range; the updates then slide it onto the object.
    const core::vector3df c = camera.node->getAbsolutePosition();
    core::vector3df view = camera.node->getTarget() - c;
    view.setLength((at - c).getLength());
    camera.node->setTarget(c + view);
}

void setCameraNode(OrbitCamera& camera, scene::ICameraSceneNode* node)
{
    if (camera.followed) {
        graphicsObject* followed = camera.followed;
        camera.followed = nullptr;
        releaseGraphicsObject(followed);
    }
    if (!node) {
        if (camera.node)
            camera.node->remove();
        camera.node = nullptr;
        return;
    }
    camera.node = node;
    camera.currentOrientation = camera.targetOrientation = core::quaternion();
    camera.destination = node->getTarget();
    camera.distance = node->getAbsolutePosition().getDistanceFrom(node->getTarget());
    updateCamera(camera, 0.01f);
}

void updateCamera(OrbitCamera& camera, float dt)
{
    scene::ICameraSceneNode* node = camera.node;
    if (!node)
        return;
    applyRates(camera, movementScale(camera, dt));
    const float k = std::clamp(1.f - float(std::pow(0.0004, double(dt))), 0.f, 1.f);
    const core::vector3df e = smoothOrientation(camera, k);
    camera.up = node->getUpVector();
    camera.currentDistance = blendedDistance(camera, k);
    const core::vector3df anchor = placeTarget(camera, k);
    placePosition(camera, e);
    node->updateAbsolutePosition();
    // Read off this thread too (a new mesh's first update, see cameraPosition): each float stored as a whole.
    const core::vector3df at = node->getAbsolutePosition();
    std::atomic_ref<float>(camera.position.X).store(at.X, std::memory_order_relaxed);
    std::atomic_ref<float>(camera.position.Y).store(at.Y, std::memory_order_relaxed);
    std::atomic_ref<float>(camera.position.Z).store(at.Z, std::memory_order_relaxed);
    std::atomic_ref<float>(camera.screenScale).store(measureScreenScale(*node), std::memory_order_relaxed);
    if (camera.shake > 0.0001f)
        shakeTarget(camera);
    camera.shake = float(camera.shake * std::pow(0.333, double(dt)));
    camera.anchor = anchor;
}
