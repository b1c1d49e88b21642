// The galaxy view's mouse input. Everything here runs on the main thread: events come from the device's run step,
// the three frame steps from the frame loop. The picks take the render lock because loader and network threads
// change the scene graph under it.
#include "controls/galaxy_view_input.h"

#include <angelscript.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "app/app_state.h"
#include "app/cursor_clip.h"
#include "app/event_handler.h"
#include "app/config_settings.h"
#include "app/process_state.h"
#include "app/session_state.h"
#include "controls/controls_state.h"
#include "controls/internal/action_list.h"
#include "controls/internal/galaxy_view_state.h"
#include "controls/internal/gui_module_hooks.h"
#include "render/render_state.h"
#include "render/objects/graphics_object.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/view/selection.h"
#include "script/function_hook.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_runs.h"
#include "universe/galaxy.h"
#include "universe/generic_object.h"
#include "universe/network_link.h"
#include "universe/universe_state.h"

using namespace irr;
using AngelScript::asIScriptContext;
using AngelScript::asIScriptFunction;

namespace {

// Turns mouse events into camera motion, selection, hover state and move orders. A press records
// which button is held and where, the first real motion marks a drag, and the release decides
// between a click and the end of that drag. The frame steps read the same flags in
// controlsState.galaxyView to refresh the hover, scroll at the edges and hold the cursor in place.
// Cursor, clock, picks and camera are reached through two replaceable objects, and clicks go to
// script hooks first, with built-in behaviour for most of them when no hook ran.
constexpr int unresolvedHook = unresolvedGuiHook;
// Milliseconds, as is the period below; both are added to the platform's clock reading.
constexpr uint32_t doubleClickWindow = 700;
constexpr uint32_t hoverSyncPeriod = 333;

// The rows are indexed by GalaxyViewHook, so their order must match the enum's values. The last
// two differ in their arguments: cycling takes none and the context hook takes a position as well,
// which callViewHook has to follow.
constexpr std::array<const char*, galaxyViewHookCount> hookDeclarations = {
    "void onClick(Object@)",          "void onDoubleClick(Object@)",       "void onRightClick(Object@)",
    "void onBoxSelect(Object@)",      "void onPaintSelect(Object@)",       "void onCycleSelection()",
    "void OnMouseOverContext(Object@, pos2di)",
};
// A list one row short still compiles (the rest is null); this stops it.
static_assert(std::ranges::none_of(hookDeclarations, [](const char* declaration) { return declaration == nullptr; }),
              "every hook has its declaration");
// Filled rather than listed, so that a new hook cannot start out as function 0.
std::array<int, galaxyViewHookCount> hookSlots = [] {
    std::array<int, galaxyViewHookCount> all;
    all.fill(unresolvedHook);
    return all;
}();

GalaxyViewPlatform defaultPlatform;
GalaxyViewCamera defaultCamera;
// Neither pointer is ever null: the install functions put the default object back when they are
// given null, so the code below uses them without a check.
GalaxyViewPlatform* platform = &defaultPlatform;
GalaxyViewCamera* camera = &defaultCamera;

bool shift() { return appState.shiftDown.load(std::memory_order_relaxed); }
bool ctrl() { return appState.controlDown.load(std::memory_order_relaxed); }
bool alt() { return appState.altDown.load(std::memory_order_relaxed); }

generic_object* objectOf(graphicsObject* g) { return g ? g->getObject() : nullptr; }

void showCursor(bool shown)
{
    // Drags ask for a hidden cursor on every mouse move; the comparison keeps the repeated
    // requests from reaching the device.
    if (platform->cursorVisible() != shown)
        platform->showCursor(shown);
}

// Takes and releases the selection lock: whoever changes the selection now has finished.
void waitForSelection() { SelectionLockGuard hold; }

void clearSelectionByPlayer()
{
    selectOnly(nullptr); // clears under the lock, raises the id and resets the sub-selection
}

} // namespace

// --- platform and camera defaults ---

bool GalaxyViewPlatform::viewActive() const
{
    return universeState.currentGalaxy != nullptr && appState.galaxyLive.load(std::memory_order_acquire) &&
           appState.sessionActive.load(std::memory_order_acquire);
}
bool GalaxyViewPlatform::galaxyExists() const { return universeState.currentGalaxy != nullptr; }
core::position2di GalaxyViewPlatform::cursor() const
{
    // Without a cursor control the position is (-1, -1), which updateMouseOver treats as outside
    // the screen and updateGameView skips in the edge scroll.
    return renderState.device.cursor ? renderState.device.cursor->getPosition() : core::position2di(-1, -1);
}
void GalaxyViewPlatform::setCursor(const core::position2di& at)
{
    if (renderState.device.cursor)
        renderState.device.cursor->setPosition(at);
}
bool GalaxyViewPlatform::cursorVisible() const
{
    return renderState.device.cursor && renderState.device.cursor->isVisible();
}
void GalaxyViewPlatform::showCursor(bool shown)
{
    if (renderState.device.cursor)
        renderState.device.cursor->setVisible(shown);
}
core::dimension2du GalaxyViewPlatform::screenSize() const
{
    return renderState.device.driver ? renderState.device.driver->getScreenSize() : core::dimension2du(0, 0);
}
bool GalaxyViewPlatform::overGuiElement(const core::position2di& at) const
{
    if (!renderState.device.gui)
        return false;
    // The root element spans the screen and is itself returned where no child lies under the
    // point, so a hit on the root means the galaxy is uncovered there.
    gui::IGUIElement* root = renderState.device.gui->getRootGUIElement();
    gui::IGUIElement* under = root->getElementFromPoint(at);
    return under && under != root;
}
core::line3df GalaxyViewPlatform::rayThrough(const core::position2di& at) const
{
    scene::ICameraSceneNode* active =
        renderState.device.sceneManager ? renderState.device.sceneManager->getActiveCamera() : nullptr;
    if (!renderState.device.collision || !active)
        return {};
    return renderState.device.collision->getRayFromScreenCoordinates(at, active);
}
uint32_t GalaxyViewPlatform::now() const
{
    return renderState.device.timer ? renderState.device.timer->getRealTime() : 0;
}
bool GalaxyViewPlatform::windowFocused() const
{
    return renderState.device.device && renderState.device.device->isWindowFocused();
}
void GalaxyViewPlatform::applyCursorClip() { updateCursorClip(); }
core::vector3df GalaxyViewPlatform::cameraPosition() const
{
    return renderState.orbitCamera.node ? renderState.orbitCamera.node->getAbsolutePosition() : core::vector3df();
}
core::vector3df GalaxyViewPlatform::cameraTarget() const
{
    // Together with the zero position that cameraPosition falls back to, this gives a view
    // direction along +Z instead of a zero vector.
    return renderState.orbitCamera.node ? renderState.orbitCamera.node->getTarget() : core::vector3df(0, 0, 1);
}
float GalaxyViewPlatform::galaxyRadius() const { return universeState.currentGalaxy ? universeState.currentGalaxy->radius : 0.f; }
void GalaxyViewPlatform::cameraClip(float& nearValue, float& farValue) const
{
    scene::ICameraSceneNode* active =
        renderState.device.sceneManager ? renderState.device.sceneManager->getActiveCamera() : nullptr;
    // Both values stay as the caller set them when no camera is active, so they must be
    // initialised before the call.
    if (!active)
        return;
    nearValue = active->getNearValue();
    farValue = active->getFarValue();
}

graphicsObject* GalaxyViewPlatform::pick(const core::line3df& ray)
{
    // Held for the whole pick, including the lookup of the viewed group, so the scene graph cannot
    // change between finding the group and testing it. A caller that keeps the result beyond its
    // own call takes a reference through holdGraphics.
    MutexLock hold(appState.renderLock);
    renderGroup* galaxy = viewedRenderGroup();
    if (!galaxy)
        return nullptr;
    RayPickQuery query;
    query.start = ray.start;
    query.end = ray.end;
    query.tolerance = 1.f / 70.f;
    galaxy->pickRay(query);
    return query.best;
}

namespace {

// The systems whose bounding spheres the segment passes through, nearest crossing of its plane first.
struct SystemSearch {
    core::line3df ray;
    // Derived from the ray by findSystem before the walk starts: its midpoint and its unit
    // direction. The box test multiplies the direction by halfLength again to get half the
    // segment.
    core::vector3df middle, direction;
    float halfLength = 0;
    generic_object* best = nullptr;
    // A squared distance, as visit compares it; the start value is large enough for the first real
    // crossing to replace it.
    float bestDistance = 1e35f;

    bool touchesBox(const OctTree<generic_object>& node) const
    {
        // Separating axes of a segment and an axis-aligned box: the three box axes, then the three cross axes.
        const core::vector3df c = middle - node.centre;
        const float h = node.halfSize;
        const core::vector3df e = direction * halfLength;
        // The segment's half extent on the three axes. With a box of half size 1 at the origin and
        // a segment from (3,0,0) to (5,0,0), c.X is 4 and a.X is 1, so 4 > 1 + 1 and the box is
        // missed.
        const core::vector3df a(std::fabs(e.X), std::fabs(e.Y), std::fabs(e.Z));
        if (std::fabs(c.X) > h + a.X || std::fabs(c.Y) > h + a.Y || std::fabs(c.Z) > h + a.Z)
            return false;
        if (std::fabs(c.Y * e.Z - c.Z * e.Y) > h * (a.Y + a.Z))
            return false;
        if (std::fabs(c.Z * e.X - c.X * e.Z) > h * (a.X + a.Z))
            return false;
        // The cross axes catch slanted segments that pass a corner although the extents overlap.
        // With h = 1, c = (1.5, 1.5, 0) and e = (2, -2, 0), the first test passes because 1.5 is
        // below 3, but here the left side is 6 and the right side 4, so the box is missed.
        return std::fabs(c.X * e.Y - c.Y * e.X) <= h * (a.X + a.Y);
    }

    void visit(const OctTree<generic_object>::child& item)
    {
        // The sphere is tested against the segment's nearest point, in squared lengths to avoid a
        // root. Passing through the sphere is not enough: the ray must also cross the system's
        // plane in front of the camera, or the system is skipped.
        const core::vector3df q = closestPointOnSegment(item.pos, ray);
        if ((q - item.pos).getLengthSQ() > item.radius * item.radius)
            return;
        core::vector3df crossing;
        if (!intersectSystemPlane(item.pos, ray, crossing))
            return;
        // intersectSystemPlane returns the crossing relative to the system, so the system's
        // position is added back before measuring from the start of the ray.
        const float d = (item.pos + crossing - ray.start).getLengthSQ();
        if (d < bestDistance) {
            bestDistance = d;
            best = item.object;
        }
    }

    void walk(const OctTree<generic_object>& node, bool root)
    {
        // The root's box is not tested, so items stored directly in the root are tried for every
        // ray. Below it, a missed box drops the whole subtree.
        if (!root && !touchesBox(node))
            return;
        for (const auto& item : node.items)
            visit(item);
        for (const auto& child : node.children)
            if (child)
                walk(*child, false);
    }
};

} // namespace

graphicsObject* GalaxyViewPlatform::findSystem(const core::line3df& ray)
{
    // Taken before the galaxy pointer is tested and kept through the tree walk, so both see the
    // same galaxy under the lock.
    MutexLock hold(appState.renderLock);
    if (!universeState.currentGalaxy)
        return nullptr;
    SystemSearch search;
    search.ray = ray;
    search.middle = ray.getMiddle();
    search.direction = ray.getVector();
    search.halfLength = search.direction.getLength() * 0.5f;
    // Dividing by the full length makes the direction a unit vector. A ray of zero length keeps
    // its zero direction instead of dividing by zero, and the box test then checks a single point.
    if (search.halfLength > 0)
        search.direction /= search.halfLength * 2;
    search.walk(universeState.currentGalaxy->getOctTree(), true);
    return search.best ? sceneGraphics(search.best->getGraphics()) : nullptr;
}

// The leading :: picks the free function; without it the method would call itself without end.
void GalaxyViewPlatform::boxSelect(const core::position2di& p1, const core::position2di& p2) { ::boxSelect(p1, p2); }

void GalaxyViewCamera::pan(float side, float vertical) { cameraPan(renderState.orbitCamera, side, vertical); }
void GalaxyViewCamera::panPlanar(float side, float up, float forward)
{
    cameraPanPlanar(renderState.orbitCamera, side, up, forward);
}
void GalaxyViewCamera::moveForward(float amount) { cameraMoveForward(renderState.orbitCamera, amount); }
void GalaxyViewCamera::zoom(float steps) { cameraZoom(renderState.orbitCamera, steps); }
void GalaxyViewCamera::zoomToPoint(const core::vector3df& point, float steps, float minimum)
{
    cameraZoomToPoint(renderState.orbitCamera, point, steps, minimum);
}
void GalaxyViewCamera::zoomToRay(const core::line3df& ray, float steps)
{
    cameraZoomToRay(renderState.orbitCamera, ray, steps);
}
void GalaxyViewCamera::yaw(float rate) { cameraYaw(renderState.orbitCamera, rate); }
void GalaxyViewCamera::pitch(float rate) { cameraPitch(renderState.orbitCamera, rate); }
void GalaxyViewCamera::roll(float rate) { cameraRoll(renderState.orbitCamera, rate); }
float GalaxyViewCamera::distance() const { return renderState.orbitCamera.distance; }
float GalaxyViewCamera::panScale() const { return getCameraPanScale(renderState.orbitCamera); }
bool GalaxyViewCamera::freeform() const { return renderState.orbitCamera.freeform; }
core::vector3df GalaxyViewCamera::up() const { return renderState.orbitCamera.up; }
graphicsObject* GalaxyViewCamera::followed() const { return renderState.orbitCamera.followed; }
void GalaxyViewCamera::follow(graphicsObject* object, float radii)
{
    // Read before the follow call so that the earlier distance can be put back. Below 5 radii the
    // view keeps that distance unless it is too close: with radius 20 and radii 2.5, a distance of
    // 30 becomes 50, while 200 stays 200. From 5 radii on, cameraFollowObject alone settles the
    // distance.
    const float kept = renderState.orbitCamera.distance;
    cameraFollowObject(renderState.orbitCamera, object, radii >= 5.f);
    if (object && radii < 5.f)
        renderState.orbitCamera.distance = std::max(kept, radii * object->radius);
}
void GalaxyViewCamera::stopFollowing() { cameraStopFollowing(renderState.orbitCamera); }
void GalaxyViewCamera::reaimAtTarget() { cameraAimAtTarget(renderState.orbitCamera, false); }
float GalaxyViewCamera::sidewaysRate() const { return renderState.orbitCamera.worldMoveRates.X; }
float GalaxyViewCamera::forwardRate() const { return renderState.orbitCamera.worldMoveRates.Z; }
void GalaxyViewCamera::setSidewaysRate(float rate) { renderState.orbitCamera.worldMoveRates.X = rate; }
void GalaxyViewCamera::setForwardRate(float rate) { renderState.orbitCamera.worldMoveRates.Z = rate; }

// Stores only the pointer, so an installed object must outlive its use; null brings the default
// back.
void installGalaxyViewPlatform(GalaxyViewPlatform* p) { platform = p ? p : &defaultPlatform; }
void installGalaxyViewCamera(GalaxyViewCamera* c) { camera = c ? c : &defaultCamera; }
GalaxyViewPlatform& viewPlatform() { return *platform; }

// --- hooks ---

int resolveViewHook(GalaxyViewHook hook) { return resolveGuiHook(hookSlots[hook], hookDeclarations[hook]); }

// Returns whether a hook was run, not whether the script did anything with the event. Callers use
// false as the signal for their built-in behaviour, so a hook that exists replaces that behaviour
// completely.
bool callViewHook(GalaxyViewHook hook, generic_object* object, const core::position2di* at)
{
    SpareContext spare(false);
    asIScriptContext* context = prepareGuiHook(resolveViewHook(hook), spare, hook != hookMouseOverContext);
    if (!context)
        return false;
    // The cycling hook has no parameters, so no argument may be set for it. For the others a
    // missing object is passed as a null handle, which is how the context hook learns that nothing
    // is hovered.
    if (hook != hookCycleSelection) {
        if (object)
            passBorrowedObject(context, 0, object);
        else
            context->SetArgAddress(0, nullptr);
    }
    // SetArgObject takes a pointer to non-const data, so the caller's const position is copied to
    // a local first. The script receives its own copy, as the parameter is passed by value.
    if (at) {
        core::position2di position = *at;
        context->SetArgObject(1, &position);
    }
    runScript(context);
    return true;
}

// Puts the slots back to their start value so that function ids found earlier are not used for a
// later lookup.
void resetViewHooks() { std::fill(std::begin(hookSlots), std::end(hookSlots), unresolvedHook); }

// --- helpers ---

void holdGraphics(graphicsObject*& slot, graphicsObject* object)
{
    // The slot owns one reference to what it points at. The new object is grabbed before the old
    // one is released, in case the old one held the last other reference to it, and the slot is
    // changed in between, so it does not point at an object being destroyed. Null just empties the
    // slot.
    if (slot == object)
        return;
    if (object)
        object->grab();
    graphicsObject* old = slot;
    slot = object;
    if (old)
        releaseGraphicsObject(old);
}

graphicsObject* parentGroupOf(graphicsObject* object) { return object ? object->group : nullptr; }

// --- hover ---

bool setHoveredObject(graphicsObject* object, bool force)
{
    const uint32_t now = platform->now();
    // An empty pick replaces the hovered object only when forced. updateMouseOver forces it after
    // mouse motion, so an object that slips from under a resting cursor stays hovered, while a
    // different object takes over at once.
    if (object != controlsState.galaxyView.hovered && (object || force)) {
        holdGraphics(controlsState.galaxyView.hovered, object);
        // A client asks for fresh data as soon as the hover changes and then at intervals. An
        // object first hovered at 1000 sets the next request to 1333, so the first frame after
        // that time asks again.
        if (object && networkLink->isClient()) {
            networkLink->requestObjectSync(object->getObject());
            controlsState.galaxyView.nextHoverSync = now + hoverSyncPeriod;
        }
        return true;
    }
    if (controlsState.galaxyView.hovered && networkLink->isClient() && now > controlsState.galaxyView.nextHoverSync) {
        networkLink->requestObjectSync(controlsState.galaxyView.hovered->getObject());
        controlsState.galaxyView.nextHoverSync = now + hoverSyncPeriod;
    }
    return false;
}

bool isHoveredObject(const graphicsObject* object)
{
    if (!object)
        return false;
    // Climbs from the hovered object through its groups, so a group counts as hovered whenever
    // something inside it is.
    for (const graphicsObject* g = controlsState.galaxyView.hovered; g; g = g->group)
        if (g == object)
            return true;
    return false;
}

graphicsObject* hoveredObject() { return controlsState.galaxyView.hovered; }
graphicsObject* hoveredSystem() { return controlsState.galaxyView.hoveredSystem; }

void showMouseOverContext(generic_object* object, const core::position2di& at)
{
    callViewHook(hookMouseOverContext, object, &at);
}

void releaseHoveredObject() { holdGraphics(controlsState.galaxyView.hovered, nullptr); }

void resetGalaxyView()
{
    // These three slots own references, so they are emptied through holdGraphics; assigning null
    // directly would leak the objects.
    holdGraphics(controlsState.galaxyView.hovered, nullptr);
    holdGraphics(controlsState.galaxyView.hoveredSystem, nullptr);
    holdGraphics(controlsState.galaxyView.zoomOutFrom, nullptr);
    resetViewHooks();
}

void resetGalaxyViewInput()
{
    // Must come before the assignments: a fresh state record overwrites the raw pointers and would
    // lose the references they own.
    resetGalaxyView();
    controlsState.galaxyView = GalaxyViewState{};
    controlsState.moveToPoint = MoveToPointState{};
}

graphicsObject* pickObjectAlongRay(const core::line3df& ray) { return platform->pick(ray); }
graphicsObject* findSystemAlongRay(const core::line3df& ray) { return platform->findSystem(ray); }

bool intersectSystemPlane(const core::vector3df& system, const core::line3df& ray, core::vector3df& out)
{
    const core::vector3df& s = ray.start;
    const core::vector3df& e = ray.end;
    // The plane is horizontal at the system's height. A ray that hardly changes height has no
    // usable crossing, and the division below would run close to zero.
    if (std::fabs(s.Y - e.Y) <= 0.001f)
        return false;
    // From height 100 to -100 with the system at height 0, t is 100 / 200 = 0.5, the middle of the
    // ray. The value is not clamped, so the crossing can lie beyond either end of the ray; the
    // next two tests limit that.
    const float t = (s.Y - system.Y) / (s.Y - e.Y);
    const core::vector3df crossing = s + (e - s) * t;
    // Crossings further from the ray's start than three galaxy radii are refused, which stops
    // nearly level rays from giving far-off points.
    const float reach = 3.f * platform->galaxyRadius();
    if ((crossing - s).getLengthSQ() > reach * reach)
        return false;
    // A negative dot product means that the crossing lies behind the camera.
    const core::vector3df eye = platform->cameraPosition();
    if ((platform->cameraTarget() - eye).dotProduct(crossing - eye) < 0)
        return false;
    out = crossing - system;
    return true;
}

// --- zoom ---

void zoomGameView(float a)
{
    // Positive amounts zoom in. Doing so, or passing zero, ends a zoom-out that began at a
    // followed object; without this a later zoom-out would still take the straight path below.
    if (a >= 0)
        holdGraphics(controlsState.galaxyView.zoomOutFrom, nullptr);
    // A hidden cursor, as during a drag, gives no point to zoom towards, so the camera zooms along
    // its own line.
    if ((a <= 0 && configSettings.bCentralZoomOut) || !platform->cursorVisible()) {
        camera->zoom(a);
        return;
    }
    // Once a zoom-out has started from the followed object it goes on straight back, whatever
    // comes under the cursor in later steps.
    if (a <= 0 && controlsState.galaxyView.zoomOutFrom) {
        camera->zoom(a);
        return;
    }
    if (graphicsObject* h = controlsState.galaxyView.hovered) {
        if (camera->followed() == h) {
            camera->zoom(a);
            if (a <= 0)
                holdGraphics(controlsState.galaxyView.zoomOutFrom, h);
            return;
        }
        const core::vector3df q = h->getNode()->getAbsolutePosition();
        const float r = h->radius;
        // Close to the hovered object the camera switches to following it: with radius 10 that
        // happens within 80 units. Further away it moves towards the object with a minimum of 20.
        // Zooming out takes the second path at any range.
        if (a >= 0 && (platform->cameraPosition() - q).getLengthSQ() < (8 * r) * (8 * r))
            camera->follow(h, 5.f);
        else
            camera->zoomToPoint(q, a, 2 * r);
        return;
    }
    const core::line3df ray = platform->rayThrough(platform->cursor());
    graphicsObject* system = controlsState.galaxyView.hoveredSystem;
    // With no object under the cursor, a hovered system gives depth to the zoom: the target is the
    // point of its plane under the cursor, not its centre. If the plane is not usable, the bare
    // ray is used instead.
    if (system && system->getObject() && system->getObject()->getKind() == kindSystem) {
        core::vector3df crossing;
        const core::vector3df p = system->getNode()->getAbsolutePosition();
        if (intersectSystemPlane(p, ray, crossing)) {
            camera->zoomToPoint(p + crossing, a, a > 0 ? 10.f : 0.f);
            return;
        }
    }
    camera->zoomToRay(ray, a);
}

// Zoom steps per second; updateGameView multiplies them by the frame's length, and 0 stops the
// zoom.
void setGalaxyViewZoomRate(int rate) { controlsState.galaxyView.zoomRate = rate; }

void cycleSelection() { callViewHook(hookCycleSelection, nullptr); }

// --- events ---

namespace {

void beginPress(const core::position2di& at)
{
    // A second button pressed during a drag keeps the first origin, because the cursor is held
    // there. Otherwise setting lastMouse as well makes the first motion count from the press.
    if (!controlsState.galaxyView.dragging)
        controlsState.galaxyView.dragOrigin = controlsState.galaxyView.lastMouse = at;
}

void leftPress(const core::position2di& at)
{
    controlsState.galaxyView.leftHeld = true;
    beginPress(at);
    // Both buttons together form a chord, whichever came first; rightPress has the mirror image of
    // this. The drag flag is cleared so that the chord counts as a drag only after motion of its
    // own.
    if (controlsState.galaxyView.rightHeld) {
        controlsState.galaxyView.chord = true;
        controlsState.galaxyView.dragging = false;
    }
}

void rightPress(const core::position2di& at)
{
    controlsState.galaxyView.rightHeld = true;
    beginPress(at);
    if (controlsState.galaxyView.leftHeld) {
        controlsState.galaxyView.dragging = false;
        controlsState.galaxyView.chord = true;
    }
    // A pending move order or Ctrl turns this right press into a drag of the order's height. The
    // deadline is cleared after startMoveToPoint, so none stands during the drag; rightRelease
    // sets it again.
    if (controlsState.moveToPoint.deadline != 0 || ctrl()) {
        startMoveToPoint();
        controlsState.galaxyView.moveDragging = true;
        controlsState.moveToPoint.deadline = 0;
    }
}

void rotateByDrag(const core::position2di& p, int dx, int dy)
{
    const core::dimension2du size = platform->screenSize();
    // The lower bound of 1 keeps an unknown screen size of zero from dividing by zero. nx and ny
    // then run from -1 to 1 across the screen.
    const float hw = std::max(1.f, float(size.Width) / 2), hh = std::max(1.f, float(size.Height) / 2);
    float nx = (float(p.X) - hw) / hw, ny = (float(p.Y) - hh) / hh;
    const float t = std::min(std::sqrt(nx * nx + ny * ny), 1.f);
    // k is the share of roll, the rest going to pitch and yaw. It is small inside and jumps near
    // the rim: t = 0.5 gives about 0.045, t = 0.95 about 0.995 and t = 1 exactly 1. As the cursor
    // is put back each frame, the place where the drag began largely decides the mix.
    float k = t > 0.9f ? t + (1 - t) / 1.1f : t - t / 1.1f;
    if (!camera->freeform())
        k = 0;
    if (dy != 0)
        camera->pitch(float(dy) * (1 - k));
    if (dx != 0)
        camera->yaw(float(dx) * (1 - k));
    const float lengthSq = nx * nx + ny * ny;
    // Only the direction from the centre is needed from here on; at the centre itself there is
    // none, so the division is skipped.
    if (std::fabs(lengthSq) > 1e-6f) {
        const float length = std::sqrt(lengthSq);
        nx /= length;
        ny /= length;
    }
    // A cross product that keeps just the motion around the screen's centre. At the right rim,
    // where nx is 1 and ny is 0, vertical motion rolls and horizontal motion does not.
    if (k != 0)
        camera->roll((float(dy) * nx - float(dx) * ny) * k);
}

void mouseMove(const core::position2di& p)
{
    // updateGameView moves the cursor back to the drag origin, and the move event this causes must
    // not undo the drag it belongs to.
    if (p == controlsState.galaxyView.dragOrigin)
        return;
    const int dx = p.X - controlsState.galaxyView.lastMouse.X, dy = p.Y - controlsState.galaxyView.lastMouse.Y;
    if (dx == 0 && dy == 0)
        return;
    controlsState.galaxyView.mouseMoved = true;
    if (controlsState.galaxyView.leftHeld || controlsState.galaxyView.rightHeld || controlsState.galaxyView.chord)
        showMouseOverContext(nullptr, {0, 0});
    // The box is hidden on each motion and shown again only by the left-drag branch at the end, so
    // a change to another kind of drag removes it.
    controlsState.galaxyView.boxVisible = false;
    // The order of the branches matters: during a chord the right and left flags are set too, so
    // the chord must be tested before them.
    if (controlsState.galaxyView.chord && ctrl()) {
        const float speed = shift() ? 20.f : alt() ? 1.6665f : 5.f;
        // Pan speed grows with the camera's distance: at 360 the factor is 2, so one pixel moves
        // 10 at normal speed. Below a distance of 18 the factor stays at 0.1, so panning does not
        // stall close up.
        const float s = speed * std::max(0.1f, camera->distance() / 180.f);
        controlsState.galaxyView.dragging = true;
        showCursor(false);
        camera->pan(float(dx) * s, float(dy) * s);
    } else if (controlsState.galaxyView.chord) {
        const float z = shift() ? 0.4f : alt() ? 0.03333f : 0.1f;
        if (dy != 0) {
            controlsState.galaxyView.dragging = true;
            showCursor(false);
            camera->zoom(float(dy) * z);
        }
    } else if (controlsState.galaxyView.moveDragging) {
        showCursor(false);
        controlsState.galaxyView.dragging = true;
        // Dragging up the screen gives a negative dy and raises the height. With the camera upside
        // down the sign flips, so the height still follows the mouse as seen on screen.
        controlsState.moveToPoint.height += camera->up().Y > 0 ? -float(dy) : float(dy);
        showMoveTargetLines();
    } else if (controlsState.galaxyView.rightHeld) {
        controlsState.galaxyView.dragging = true;
        if (alt() && camera->freeform())
            camera->roll(float(dx));
        else if (shift())
            camera->zoom(float(dy) * 0.1f);
        else
            rotateByDrag(p, dx, dy);
        showCursor(false);
    } else if (controlsState.galaxyView.middleHeld) {
        controlsState.galaxyView.dragging = true;
        const float s = camera->panScale() * getCameraSpeedFactor(0.1f);
        if (ctrl())
            camera->moveForward(float(dy) * s);
        else if (configSettings.bMiddlePanLocal)
            camera->pan(float(dx) * s, float(dy) * s);
        else
            camera->panPlanar(float(dx) * s, 0, float(dy) * s);
        showCursor(false);
    } else if (controlsState.galaxyView.leftHeld && platform->galaxyExists()) {
        controlsState.galaxyView.dragging = true;
        if (alt()) {
            // Stays set until the button is released, so letting go of Alt in the middle of the
            // drag does not turn the painting into a box.
            controlsState.galaxyView.paintSelecting = true;
            graphicsObject* hit = pickObjectAlongRay(platform->rayThrough(p));
            if (hit && hit->getObject() && hit->getObject()->isValid())
                callViewHook(hookPaintSelect, hit->getObject());
        }
        controlsState.galaxyView.boxVisible = !controlsState.galaxyView.paintSelecting;
    }
    controlsState.galaxyView.lastMouse = p;
}

void leftClick()
{
    graphicsObject* h = controlsState.galaxyView.hovered;
    const uint32_t now = platform->now();
    // Empty space works in two stages: the first click clears the selection, and a click with
    // nothing selected releases the followed object.
    if (!h) {
        if (getSelectedObjectCount() != 0)
            clearSelectionByPlayer();
        else
            camera->stopFollowing();
        return;
    }
    const bool sole = getSelectedObjectCount() == 1 && getSoleSelected() == h;
    // The first click on an object selects it and opens the double-click window. A click at 1000
    // sets the deadline to 1700, and a second one up to and including 1700 counts as double,
    // provided the object is by then the sole selection.
    if (!sole) {
        controlsState.galaxyView.doubleClickDeadline = now + doubleClickWindow;
        if (!callViewHook(hookClick, h->getObject()))
            selectWithModifiers(h);
    } else if (ctrl()) {
        // A Ctrl click on the sole selected object must not count as half of a double click, so
        // the window is closed.
        controlsState.galaxyView.doubleClickDeadline = 0;
        callViewHook(hookClick, h->getObject());
    } else if (now <= controlsState.galaxyView.doubleClickDeadline) {
        if (!callViewHook(hookDoubleClick, h->getObject()))
            camera->follow(h, 5.f);
    } else {
        controlsState.galaxyView.doubleClickDeadline = now + doubleClickWindow;
    }
}

void leftRelease(const core::position2di& at)
{
    controlsState.galaxyView.leftHeld = false;
    controlsState.galaxyView.chord = false;
    // No motion since the press means a click; after a drag the release must not select what lies
    // under the cursor.
    if (!controlsState.galaxyView.dragging) {
        leftClick();
        return;
    }
    showCursor(true);
    // With the right button still down the drag goes on as a right drag, so its flag stays set and
    // no box is applied.
    if (controlsState.galaxyView.rightHeld)
        return;
    controlsState.galaxyView.dragging = false;
    if (!controlsState.galaxyView.paintSelecting) {
        controlsState.galaxyView.boxVisible = false;
        const core::position2di o = controlsState.galaxyView.dragOrigin;
        // The box needs more than two pixels on both axes: 40 by 2 selects nothing, which filters
        // out small slips of the hand.
        if (std::abs(at.X - o.X) > 2 && std::abs(at.Y - o.Y) > 2) {
            // From (100,200) to (300,50) X grows while Y shrinks, so the Y values are swapped to
            // (100,50) and (300,200). Dragging down-left gives the same diagonal with its ends
            // exchanged, so boxSelect must accept either order.
            core::position2di p1 = o, p2 = at;
            // Up-right and down-left drags hand over the same top-left to bottom-right diagonal.
            if ((p2.X > p1.X) != (p2.Y > p1.Y))
                std::swap(p1.Y, p2.Y);
            platform->boxSelect(p1, p2);
        }
    }
    controlsState.galaxyView.paintSelecting = false;
}

void rightRelease()
{
    // Drops the hover, so the next updateMouseOver starts with a fresh pick.
    holdGraphics(controlsState.galaxyView.hovered, nullptr);
    showMouseOverContext(nullptr, {0, 0});
    // Ends a height drag. The deadline becomes 1, a nonzero value that rightPress reads as a
    // pending order, and the return keeps this release from being taken as a right click.
    if (controlsState.galaxyView.moveDragging && controlsState.galaxyView.dragging) {
        controlsState.galaxyView.moveDragging = false;
        controlsState.galaxyView.rightHeld = false;
        controlsState.moveToPoint.deadline = 1;
        showCursor(true);
        if (!controlsState.galaxyView.leftHeld)
            controlsState.galaxyView.dragging = false;
        controlsState.galaxyView.chord = false;
        return;
    }
    // A press over a GUI element sets no held flag, and loss of focus clears it; such a release
    // has no click to finish.
    if (!controlsState.galaxyView.rightHeld)
        return;
    // Lets a selection change still running under the lock finish before the right click acts on
    // the selection.
    waitForSelection();
    controlsState.galaxyView.rightHeld = false;
    controlsState.galaxyView.moveDragging = false;
    if (controlsState.galaxyView.dragging) {
        showCursor(true);
        if (!controlsState.galaxyView.leftHeld)
            controlsState.galaxyView.dragging = false;
        controlsState.galaxyView.chord = false;
        return;
    }
    graphicsObject* hit = pickObjectAlongRay(platform->rayThrough(platform->cursor()));
    if (hit) {
        // The built-in action list opens only when no hook ran and the test switch allows it. A
        // right click on empty space starts a move order instead.
        if (!callViewHook(hookRightClick, hit->getObject()) && actionListTestHookEnabled())
            openActionListForSelection(hit->getObject());
    } else
        startMoveToPoint();
}

void middleRelease(const core::position2di& at)
{
    if (platform->overGuiElement(at))
        return;
    controlsState.galaxyView.middleHeld = false;
    // At 2.5 radii the follow call keeps the current distance, unless the camera is nearer to the
    // object than that.
    if (graphicsObject* hit = pickObjectAlongRay(platform->rayThrough(at)))
        camera->follow(hit, 2.5f);
    if (configSettings.bResetOnMiddle)
        camera->reaimAtTarget();
}

} // namespace

void focusGameViewAtCursor() { middleRelease(platform->cursor()); }

bool onGameViewMouseEvent(const SEvent& event)
{
    // False leaves the event to other handlers; true, as returned for the mouse events handled
    // below, marks it as used.
    if (event.EventType != EET_MOUSE_INPUT_EVENT || !platform->viewActive())
        return false;
    const core::position2di at(event.MouseInput.X, event.MouseInput.Y);
    switch (event.MouseInput.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
    case EMIE_RMOUSE_PRESSED_DOWN:
    case EMIE_MMOUSE_PRESSED_DOWN:
        // A press on a window sets no held flag, so the motion and release that follow it start
        // nothing in the galaxy.
        if (platform->overGuiElement(platform->cursor()))
            return true;
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
            leftPress(at);
        else if (event.MouseInput.Event == EMIE_RMOUSE_PRESSED_DOWN)
            rightPress(at);
        else {
            controlsState.galaxyView.middleHeld = true;
            beginPress(at);
        }
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        if (controlsState.galaxyView.leftHeld)
            leftRelease(at);
        return true;
    case EMIE_RMOUSE_LEFT_UP: rightRelease(); return true;
    case EMIE_MMOUSE_LEFT_UP:
        // The end of a pan must not focus an object, so only a middle release without motion
        // reaches middleRelease.
        if (controlsState.galaxyView.dragging) {
            controlsState.galaxyView.middleHeld = false;
            controlsState.galaxyView.dragging = false;
            showCursor(true);
        } else {
            middleRelease(at);
        }
        return true;
    case EMIE_MOUSE_MOVED: mouseMove(at); return true;
    case EMIE_MOUSE_WHEEL:
        // A turn over a window the GUI let pass (a list at its end, a panel without a use for it) is still the
        // window's: the galaxy behind it does not zoom.
        if (!platform->overGuiElement(at))
            zoomGameView(event.MouseInput.Wheel);
        return true;
    default: return false;
    }
}

// --- frame steps ---

void onWindowFocusChange()
{
    const bool focused = platform->windowFocused();
    if (focused == controlsState.galaxyView.lastFocus)
        return;
    if (focused) {
        platform->applyCursorClip();
    } else {
        // Button releases made while another window has the focus do not arrive here, so held
        // buttons, drags and modifier keys would otherwise stay on after the return.
        controlsState.galaxyView.rightHeld = controlsState.galaxyView.leftHeld = controlsState.galaxyView.middleHeld =
            false;
        controlsState.galaxyView.dragging = controlsState.galaxyView.chord = controlsState.galaxyView.paintSelecting =
            controlsState.galaxyView.moveDragging = false;
        appState.shiftDown = appState.controlDown = appState.altDown = false;
    }
    controlsState.galaxyView.lastFocus = focused;
}

void updateMouseOver()
{
    const core::position2di c = platform->cursor();
    const core::dimension2du size = platform->screenSize();
    graphicsObject* candidate = nullptr;
    // Off the screen or over a window nothing is hovered: the system slot is emptied and the
    // candidate stays null.
    if (c.X < 0 || c.Y < 0 || c.X >= int(size.Width) || c.Y >= int(size.Height) || platform->overGuiElement(c)) {
        holdGraphics(controlsState.galaxyView.hoveredSystem, nullptr);
    } else {
        const core::line3df ray = platform->rayThrough(c);
        candidate = pickObjectAlongRay(ray);
        // An object under the cursor names its own group as the system; the slower search through
        // the tree runs only when the pick found nothing.
        holdGraphics(controlsState.galaxyView.hoveredSystem,
                     candidate ? parentGroupOf(candidate) : findSystemAlongRay(ray));
    }
    // mouseMoved is the force flag, so it may be cleared only after this call. The context hook
    // then runs each frame with what is now hovered, or with null.
    setHoveredObject(candidate, controlsState.galaxyView.mouseMoved);
    showMouseOverContext(objectOf(controlsState.galaxyView.hovered), c);
    controlsState.galaxyView.mouseMoved = false;
}

namespace {

// One axis of the edge scroll: the low band is two pixels (0 and 1), the high band one (the last pixel). The rate
// is reset only on the frame the cursor leaves a band, so keyboard scrolling started elsewhere goes on.
float edgeRate(int c, int previous, int extent, float rate)
{
    // On an axis of 1920 pixels, 0 gives -1, a step from 1 to 5 gives 0 once, the next step to 6
    // leaves the rate alone, and 1919 gives 1.
    if (c == 0 || c == 1)
        return -1.f;
    if (previous == 0 || previous == 1)
        return 0.f;
    if (c == extent - 1)
        return 1.f;
    if (previous == extent - 1)
        return 0.f;
    return rate;
}

} // namespace

void updateGameView()
{
    const uint32_t now = platform->now();
    // The first frame counts as zero seconds because there is no earlier time to subtract. The
    // unsigned difference stays right when the millisecond clock wraps.
    const float frameSeconds =
        controlsState.galaxyView.frameTimed ? float(now - controlsState.galaxyView.lastFrameTime) / 1000.f : 0.f;
    controlsState.galaxyView.lastFrameTime = now;
    controlsState.galaxyView.frameTimed = true;
    // During a drag the cursor may be held near an edge, which must not scroll the view. The
    // previous position is also left alone until the drag ends.
    if (platform->galaxyExists() && configSettings.bEdgeScroll && !controlsState.galaxyView.dragging) {
        const core::position2di c = platform->cursor();
        const core::dimension2du size = platform->screenSize();
        if (c.X >= 0)
            camera->setSidewaysRate(
                edgeRate(c.X, controlsState.galaxyView.edgePrev.X, int(size.Width), camera->sidewaysRate()));
        if (c.Y >= 0)
            camera->setForwardRate(
                edgeRate(c.Y, controlsState.galaxyView.edgePrev.Y, int(size.Height), camera->forwardRate()));
        controlsState.galaxyView.edgePrev = c;
    }
    // A rate of 3 over a 20 ms frame gives 0.06 steps, so the speed does not depend on the frame
    // rate.
    if (controlsState.galaxyView.zoomRate != 0)
        zoomGameView(float(controlsState.galaxyView.zoomRate) * frameSeconds);
    // All drags but a plain left one put the cursor back at their origin, so they can go on past
    // the screen's edge. The left drag is left out because the box and the painting need the real
    // cursor.
    if (controlsState.galaxyView.dragging &&
        !(controlsState.galaxyView.leftHeld && !controlsState.galaxyView.rightHeld)) {
        if (platform->cursor() != controlsState.galaxyView.dragOrigin)
            platform->setCursor(controlsState.galaxyView.dragOrigin);
        // Later motion is measured from the restored position; without this the jump back would
        // count as movement.
        controlsState.galaxyView.lastMouse = controlsState.galaxyView.dragOrigin;
    }
    moveToPointStep();
}

bool selectionBox(core::position2di& from, core::position2di& to)
{
    // The outputs are written only when a box is visible. One corner is the press point and the
    // other is the cursor as it is now, in either order.
    if (!controlsState.galaxyView.boxVisible)
        return false;
    from = controlsState.galaxyView.dragOrigin;
    to = platform->cursor();
    return true;
}

void drawSelectionBox()
{
    core::position2di a, b;
    if (!renderState.device.driver || !selectionBox(a, b))
        return;
    const video::SColor green(0xff00ff00);
    video::IVideoDriver* driver = renderState.device.driver;
    // Walks the four corners in turn from a back to a, so the outline closes whichever way the box
    // was dragged.
    driver->draw2DLine(a, {b.X, a.Y}, green);
    driver->draw2DLine({b.X, a.Y}, b, green);
    driver->draw2DLine(b, {a.X, b.Y}, green);
    driver->draw2DLine({a.X, b.Y}, a, green);
}
