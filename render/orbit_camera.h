// The orbit camera of the galaxy view: its settings and its aim.
#pragma once

// One process-wide camera. Main thread only.
struct OrbitCamera {
    bool freeform = false; // free rotation instead of a fixed up direction
    float verticalSensitivity = 0.25f;
    float horizontalSensitivity = 0.25f;
    float horizontalSensitivityCopy = 0.25f; // the second copy of the horizontal sensitivity the camera keeps
    float zoomSpeed = 0.8f;
    float moveSpeed = 1;
    float panSpeed = 1;
    bool hasNode = false; // a game session gave it a scene node
};
extern OrbitCamera orbitCamera;

// Recomputes yaw and pitch from the position towards the target; `resetOrientation` also resets the
// orientation. Without a scene node there is nothing to aim.
void cameraAimAtTarget(OrbitCamera& camera, bool resetOrientation);

// Takes the freeform flag and the five speeds; a changed freeform flag re-aims a camera that has a node.
void setCameraControls(
    OrbitCamera& camera, bool freeform, float vertical, float horizontal, float zoom, float move, float pan);
