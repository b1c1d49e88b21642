// The galaxy view's state shared by the mouse input, the box selection and the move-to-point orders. Main thread.
#pragma once
#include <irrlicht/position2d.h>
#include <irrlicht/vector3d.h>

#include <cstdint>

#include "controls/galaxy_view_input.h"

class generic_object;
class graphicsObject;

struct GalaxyViewState {
    bool rightHeld = false, leftHeld = false, middleHeld = false;
    bool dragging = false;
    bool chord = false;
    bool paintSelecting = false;
    bool moveDragging = false;
    irr::core::position2di dragOrigin;
    irr::core::position2di lastMouse;
    bool mouseMoved = false;
    irr::core::position2di edgePrev;
    bool boxVisible = false;
    graphicsObject* hovered = nullptr;       // one reference
    graphicsObject* hoveredSystem = nullptr; // one reference
    graphicsObject* zoomOutFrom = nullptr;   // one reference
    int zoomRate = 0;
    uint32_t nextHoverSync = 0;
    uint32_t doubleClickDeadline = 0;
    bool lastFocus = false;
    uint32_t lastFrameTime = 0;
    bool frameTimed = false;
};

// Move-to-point state.
struct MoveToPointState {
    irr::core::vector3df target;
    float height = 0;
    uint32_t deadline = 0; // 0: nothing pending
    float yOffset = 0;     // the console's fixed offset
    bool indicatorShown = false;
};

GalaxyViewPlatform& viewPlatform();

// The seven hooks of the module "gui", in their slots.
enum GalaxyViewHook : int {
    hookClick,
    hookDoubleClick,
    hookRightClick,
    hookBoxSelect,
    hookPaintSelect,
    hookCycleSelection,
    hookMouseOverContext,
    galaxyViewHookCount,
};

// The function id in the hook's slot, looking it up on first use; negative when the hook is absent.
int resolveViewHook(GalaxyViewHook hook);
// Calls the hook with the object (a reference added for the script's handle) and, for the context hook, the
// position. False when the hook is absent or could not be prepared (the caller's fallback applies).
bool callViewHook(GalaxyViewHook hook, generic_object* object, const irr::core::position2di* at = nullptr);
void resetViewHooks();

// Move-to-point: the right click's start, the frame's step, and the indicator.
void startMoveToPoint();
void moveToPointStep();
void showMoveTargetLines();
void endMoveTargetLines();

// The object's system-plane frame: the system (or galaxy) that holds it.
graphicsObject* parentGroupOf(graphicsObject* object);
// Sets the slot's counted reference.
void holdGraphics(graphicsObject*& slot, graphicsObject* object);
