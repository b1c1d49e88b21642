// The orbit camera of the galaxy view: one record of the wanted view and the view the node shows, and the
// operations that turn, move, zoom, follow and smooth it. Main thread only; the record has no lock.
#pragma once
#include <irrlicht/line3d.h>
#include <irrlicht/plane3d.h>
#include <irrlicht/quaternion.h>
#include <irrlicht/vector3d.h>

class graphicsObject;
namespace irr::scene {
class ICameraSceneNode;
}

// How `updateCamera` places the node's position and its target (console words "Static", "Normal", "Object",
// "ObjectForward"). Only the console and a loaded save leave a mode at anything but `camNormal`.
enum CameraPlacement : int32_t { camStatic = 0, camNormal = 1, camObject = 2, camObjectForward = 3 };

struct OrbitCamera {
    irr::scene::ICameraSceneNode* node = nullptr; // the session's camera node; without it nothing moves the view
    irr::core::vector3df position{1, 1, 1};      // the node's absolute position after the last update
    irr::core::vector3df up;                     // the node's up vector after the last update
    irr::core::vector3df anchor;                 // the followed object's place at the last update, or the origin
    float screenScale = 0;                       // 3 x pixels per world unit at unit distance
    graphicsObject* followed = nullptr;          // one reference, or null

    irr::core::vector3df destination; // the wanted target, relative to the anchor
    float distance = 0;               // the wanted camera-to-target distance
    float currentDistance = 0;        // the smoothed one the node shows
    irr::core::quaternion currentOrientation; // freeform mode: shown
    irr::core::quaternion targetOrientation;  // freeform mode: wanted
    float currentYaw = 0, currentPitch = 0;   // angle mode: shown, degrees
    float targetYaw = 0, targetPitch = 0;     // angle mode: wanted, degrees
    int32_t positionMode = camNormal;
    int32_t targetMode = camNormal;
    irr::core::vector3df offset; // from the followed object, in the object position modes
    float shake = 0;             // falls to a third per second

    bool freeform = true;           // start-up replaces it by bFreeformCamera
    float panLimit = 0;             // 0: the destination is unbounded
    float maxDistance = 3000000.f;
    irr::core::vector3df moveRates;      // sideways, up, forward: -1, 0 or +1 while a key holds them
    irr::core::vector3df worldMoveRates; // along the horizontal plane and the world's up axis
    irr::core::vector3df turnRates;      // yaw, pitch, roll
    float pitchSensitivity = 0.25f; // also for roll
    float yawSensitivity = 0.25f;
    float zoomBase = 0.8f; // one zoom step multiplies the distance by it
    float moveSpeed = 1.f;
    float panSpeed = 1.f;
};
// A camera with config.cfg's default controls.
OrbitCamera cameraWithDefaultKeys();

// Start-up and the options: the freeform flag and the five Controls keys. Switching freeform on re-aims a camera
// that has a node, so the view does not jump.
void setCameraControls(
    OrbitCamera& camera, bool freeform, float vertical, float horizontal, float zoom, float move, float pan);

// Binding and the frame step. A null node removes the bound node from the scene. Either way the followed object
// is let go (the destination and anchor stay).
void setCameraNode(OrbitCamera& camera, irr::scene::ICameraSceneNode* node);
// `dt` real seconds: the node closes 1 - 0.0004^dt of every gap between the shown and the wanted view.
void updateCamera(OrbitCamera& camera, float dt);

// Turns of the wanted view by sensitivity x rate degrees (at most 25). A turn that would run the wanted view too
// far ahead of the shown one is refused whole. Nothing without a node.
void cameraYaw(OrbitCamera& camera, float rate);
void cameraPitch(OrbitCamera& camera, float rate);
void cameraRoll(OrbitCamera& camera, float rate);
// The standard view from above, tilted by `tilt` degrees; works without a node too.
void cameraSetTopDown(OrbitCamera& camera, float tilt);
// Freeform only: the wanted orientation (`both`: the shown one too) becomes the node's present view.
void cameraAimAtTarget(OrbitCamera& camera, bool both);

// Moves of the destination; each may drop a follow that strayed too far. Nothing without a node.
void cameraPan(OrbitCamera& camera, float side, float vertical);
void cameraMoveForward(OrbitCamera& camera, float amount);
void cameraPanPlanar(OrbitCamera& camera, float side, float up, float forward);
float getCameraPanScale(const OrbitCamera& camera);
// x 4 with shift held, else x 0.3333 with alt held.
float getCameraSpeedFactor(float value);

// Zooms by zoomBase^steps; positive steps come closer. Nothing without a node or with 0 steps.
void cameraZoom(OrbitCamera& camera, float steps);
void cameraZoomToRay(OrbitCamera& camera, const irr::core::line3df& ray, float steps);
void cameraZoomToPoint(OrbitCamera& camera, const irr::core::vector3df& point, float steps, float minimum);

// Follows `object` holding one reference (null: stops following). `far` backs off to 5 x its radius.
void cameraFollowObject(OrbitCamera& camera, graphicsObject* object, bool far);
// The view stays where it is: the destination becomes the node's present target.
void cameraStopFollowing(OrbitCamera& camera);
// Drops the follow once the camera is more than clamp(24 x radius, 10, 1000) from the followed object.
void checkCameraFollowRange(OrbitCamera& camera);

// Rotates `v` by Euler angles in degrees, as the engine's rotation matrix does.
irr::core::vector3df rotateByEuler(const irr::core::vector3df& v, const irr::core::vector3df& euler);
// Where the line of planes a and b meets plane c; false when a and b are parallel or the line runs along c.
bool intersectThreePlanes(const irr::core::plane3df& a, const irr::core::plane3df& b, const irr::core::plane3df& c,
                          irr::core::vector3df& out);
