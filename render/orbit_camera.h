// The orbit camera of the galaxy view: its settings and its aim.
#pragma once
#include <irrlicht/quaternion.h>
#include <irrlicht/vector3d.h>

class graphicsObject;
namespace irr::scene {
class ICameraSceneNode;
}

// The camera's settings are those of config.cfg's camera keys (a plain OrbitCamera is all zero).
struct OrbitCamera {
    bool freeform{}; // free rotation instead of a fixed up direction
    float verticalSensitivity{};
    float horizontalSensitivity{};
    float horizontalSensitivityCopy{}; // the second copy of the horizontal sensitivity the camera keeps
    float zoomSpeed{};
    float moveSpeed{};
    float panSpeed{};
    bool hasNode = false; // a game session gave it a scene node

    float lookAtBound = 0; // how far from the centre the camera may look: 1.3 times the galaxy's size
    float maxDistance = 0; // how far it may back off: 3 times the galaxy's size
    bool quaternionMode = false; // rotation by `orientation` instead of yaw and pitch
    irr::core::quaternion orientation;
    float pitch = 0, yaw = 0; // degrees: the wanted angles
    float distance = 0;       // the wanted distance from what it looks at
    graphicsObject* followed = nullptr; // one reference, or null

    irr::scene::ICameraSceneNode* node = nullptr; // the session's camera node, or null
    irr::core::vector3df position{1, 1, 1};      // the node's absolute position after the last update
    irr::core::vector3df destination;            // the wanted target, relative to the anchor
    irr::core::vector3df anchor;                 // the followed object's place, or the origin
    float currentDistance = 0, currentPitch = 0, currentYaw = 0; // what the node shows, smoothed
    float screenScale = 0; // 3 x pixels per world unit at unit distance
};
// One process-wide camera, with the keys' defaults until start-up applies config.cfg. Main thread only.
extern OrbitCamera orbitCamera;

// Follows the graphics object (null: none), holding a reference on it; `setDistance` also backs the camera off to
// suit the object's size.
void cameraFollowObject(OrbitCamera& camera, graphicsObject* target, bool setDistance);

// Binds the session's camera node (null unbinds: the followed object is let go). The node is not removed here: the
// session owns it.
void setCameraNode(OrbitCamera& camera, irr::scene::ICameraSceneNode* node);
// Moves the node a fraction of the way toward the wanted view: `seconds` of real time (angle mode).
void updateCamera(OrbitCamera& camera, float seconds);
// Lets go of the followed object; the view stays where it is.
void cameraStopFollowing(OrbitCamera& camera);

// Recomputes yaw and pitch from the position towards the target; `resetOrientation` also resets the
// orientation. Without a scene node there is nothing to aim.
void cameraAimAtTarget(OrbitCamera& camera, bool resetOrientation);

// Takes the freeform flag and the five speeds; a changed freeform flag re-aims a camera that has a node.
void setCameraControls(
    OrbitCamera& camera, bool freeform, float vertical, float horizontal, float zoom, float move, float pan);
