// The galaxy view's mouse input: hover, clicks, drags and the wheel on the star map, the per-frame steps that
// follow the cursor, scroll at the screen edges and issue a pending move order, and the seven hooks of the client
// module "gui" that decide what a click means. Main thread, except where a function says otherwise.
#pragma once
#include <irrlicht/dimension2d.h>
#include <irrlicht/line3d.h>
#include <irrlicht/position2d.h>
#include <irrlicht/vector3d.h>

#include <cstdint>

namespace irr {
struct SEvent;
}
class generic_object;
class graphicsObject;

// What the view needs of the window, the cursor, the clock and the scene. The default reads the engine device and
// the galaxy's render groups; tests install their own to drive the view without a window.
class GalaxyViewPlatform {
public:
    virtual ~GalaxyViewPlatform() = default;
    // A galaxy exists and the session's frame loop runs: only then is a mouse event the view's.
    virtual bool viewActive() const;
    virtual bool galaxyExists() const;
    virtual irr::core::position2di cursor() const;
    virtual void setCursor(const irr::core::position2di& at);
    virtual bool cursorVisible() const;
    virtual void showCursor(bool shown);
    virtual irr::core::dimension2du screenSize() const;
    // Whether a GUI element other than the root lies under the point.
    virtual bool overGuiElement(const irr::core::position2di& at) const;
    // The ray through a screen point, from the camera's near point to its far point.
    virtual irr::core::line3df rayThrough(const irr::core::position2di& at) const;
    virtual uint32_t now() const;
    virtual bool windowFocused() const;
    virtual void applyCursorClip();
    // The camera node's place and target, as the last camera update left them.
    virtual irr::core::vector3df cameraPosition() const;
    virtual irr::core::vector3df cameraTarget() const;
    virtual float galaxyRadius() const;
    // The active camera's near and far values.
    virtual void cameraClip(float& nearValue, float& farValue) const;
    // The picks of the default: the galaxy's render group and its tree of systems, under the render lock.
    virtual graphicsObject* pick(const irr::core::line3df& ray);
    virtual graphicsObject* findSystem(const irr::core::line3df& ray);
    // The box selection of a finished drag (the default selects in the galaxy).
    virtual void boxSelect(const irr::core::position2di& p1, const irr::core::position2di& p2);
};

// The camera moves the view asks for; the default works the program's orbit camera.
class GalaxyViewCamera {
public:
    virtual ~GalaxyViewCamera() = default;
    virtual void pan(float side, float vertical);
    virtual void panPlanar(float side, float up, float forward);
    virtual void moveForward(float amount);
    virtual void zoom(float steps);
    virtual void zoomToPoint(const irr::core::vector3df& point, float steps, float minimum);
    virtual void zoomToRay(const irr::core::line3df& ray, float steps);
    virtual void yaw(float rate);
    virtual void pitch(float rate);
    virtual void roll(float rate);
    virtual float distance() const;
    virtual float panScale() const;
    virtual bool freeform() const;
    virtual irr::core::vector3df up() const;
    // The followed graphics object (no reference for the caller), or null.
    virtual graphicsObject* followed() const;
    // Follows `object` at `radii` times its radius when the camera is farther (`radii` 0: the distance stays).
    virtual void follow(graphicsObject* object, float radii);
    virtual void stopFollowing();
    virtual void reaimAtTarget();
    // The edge scroll's world rates: sideways (x) and forward (z).
    virtual float sidewaysRate() const;
    virtual float forwardRate() const;
    virtual void setSidewaysRate(float rate);
    virtual void setForwardRate(float rate);
};

// Null puts the default back. Main thread, between frames.
void installGalaxyViewPlatform(GalaxyViewPlatform* platform);
void installGalaxyViewCamera(GalaxyViewCamera* camera);

// The last mouse callback: true when the star map used the event.
bool onGameViewMouseEvent(const irr::SEvent& event);
// The frame's three steps: first in the pass, after the empires' update, and after the GUI worker ran.
void onWindowFocusChange();
void updateMouseOver();
void updateGameView();

// One zoom step; positive zooms in.
void zoomGameView(float amount);
// The continuous zoom of the zoom key actions: 0, +-2, +-6 or +-16 steps per second.
void setGalaxyViewZoomRate(int rate);
// Hands the sub-selection on to the client script ("void onCycleSelection()").
void cycleSelection();
// What a middle click at the cursor does: follow what is under it (the camera-focus key). Main thread.
void focusGameViewAtCursor();

graphicsObject* pickObjectAlongRay(const irr::core::line3df& ray);
graphicsObject* findSystemAlongRay(const irr::core::line3df& ray);
// Where the ray crosses the horizontal plane through `system`, relative to it. False when the ray runs along the
// plane, crosses it beyond three galaxy radii or behind the camera.
bool intersectSystemPlane(const irr::core::vector3df& system, const irr::core::line3df& ray,
                          irr::core::vector3df& out);

// True when the hover changed. A null object without `force` keeps the old hover: it only empties when the mouse
// moved.
bool setHoveredObject(graphicsObject* object, bool force);
// The hovered object, or one of the render groups that hold it.
bool isHoveredObject(const graphicsObject* object);
// No reference for the caller.
graphicsObject* hoveredObject();
graphicsObject* hoveredSystem();
void showMouseOverContext(generic_object* object, const irr::core::position2di& at);
// Drops the hovered object (the GUI took the mouse).
void releaseHoveredObject();
// The session's end: the held objects go and the hooks are looked up again by the next session.
void resetGalaxyView();

// Box selection over the rectangle between the two ends of its top-left to bottom-right diagonal: the best list
// of what it catches near the camera (own military ships first), or the systems when the camera is far from all.
void boxSelect(const irr::core::position2di& p1, const irr::core::position2di& p2);

// While the selection box shows: its corners, the drag origin and the cursor.
bool selectionBox(irr::core::position2di& from, irr::core::position2di& to);
// Draws the box's four green lines on the video driver, when it shows. Inside the frame's scene.
void drawSelectionBox();

// The state of a view that nobody has touched: buttons up, no drag, no hover (tests).
void resetGalaxyViewInput();
