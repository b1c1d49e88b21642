// Box selection: the dragged rectangle becomes a six-plane frustum; the objects inside it and near enough to the
// camera are sorted by owner and kind, and the best list is selected (or handed to the "gui" module's hook). Main
// thread; each system is locked on its own, so the simulation is held off one system at a time.
#include "controls/internal/box_select.h"

#include <irrlicht/irrlicht.h>

#include <cmath>
#include <vector>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/event_handler.h"
#include "controls/internal/galaxy_view_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "orders/fleet_ai.h"
#include "render/objects/graphics_object.h"
#include "render/view/selection.h"
#include "design/hull_list.h"
#include "universe/galaxy.h"
#include "universe/hulled.h"
#include "universe/universe_state.h"

using namespace irr;

namespace {

// Selects what a dragged rectangle covers. boxSelect builds the frustum from rays through the
// corners, queries the galaxy's tree for the systems it touches, then sorts the near objects into
// boxLists; the first list that has anything is selected and the others are dropped. When nothing
// is near enough, the systems themselves are selected. The lists and the systems vector are static
// and reused between calls, so they must be emptied each time and two calls must not overlap.
constexpr float selectRange = 85000.f;
constexpr float onPlane = -1e-6f;

// The order is the priority: an earlier list wins over a later one, so own ships hide own planets
// and anything foreign. boxListCount must stay last, as it sizes the array.
enum BoxList { ownMilitary, ownShips, ownOther, foreignShips, foreignPlanets, foreignOther, boxListCount };
// Emptied after every box selection, their storage kept.
std::vector<generic_object*> boxLists[boxListCount];

core::vector3df normalised(const core::vector3df& v)
{
    // Below a length of about 0.001 (square 1e-6) the vector stays as it is. The copy is needed
    // because normalize changes its vector in place.
    return std::fabs(v.getLengthSQ()) <= 1e-6f ? v : core::vector3df(v).normalize();
}

BoxPlane planeThrough(const core::vector3df& point, const core::vector3df& normal)
{
    const core::vector3df n = normalised(normal);
    // With this d, the normal's dot product with a position plus d is the signed distance,
    // positive on the normal's side. Normal (0,0,1) through z = 5 gives d = -5, so a point at z =
    // 8 gets 3.
    return {n, -n.dotProduct(point)};
}

bool insidePlanes(const BoxFrustum& frustum, const core::vector3df& position, float radius, bool partial)
{
    for (const BoxPlane& plane : frustum.planes) {
        const float dist = plane.normal.dotProduct(position) + plane.d;
        // With partial, a centre outside still counts while its sphere reaches the plane: distance
        // -30 passes with radius 50 and fails with radius 20. Without it the centre alone decides,
        // and the small tolerance keeps points on the plane inside.
        if (dist < onPlane && (!partial || std::fabs(dist) > radius))
            return false;
    }
    return true;
}

bool militaryShip(generic_object* object)
{
    auto* ship = dynamic_cast<objHulled*>(object);
    return ship && ship->getHull() && ship->getHull()->roleCode > 4;
}

bool fleetHandled(graphicsObject* g)
{
    generic_object* object = g->getObject();
    return object && dynamic_cast<FleetAI*>(object->getAI()) != nullptr;
}

struct FrustumCollector : OctTree<generic_object>::callback {
    const BoxFrustum* frustum = nullptr;
    bool partial = true;
    std::vector<generic_object*>* out = nullptr;
    void visit(const OctTree<generic_object>::child& item) override
    {
        if (insidePlanes(*frustum, item.pos, item.radius, partial))
            out->push_back(item.object);
    }
};

// Runs the hook on each object while it can be prepared; the rest of the list is added to the selection.
void selectList(const std::vector<generic_object*>& list, bool& prepared)
{
    for (generic_object* object : list) {
        // The object the hook fails on is itself added below. Of 5 objects with a failure at the
        // third, two go to the hook and three to the selection.
        if (prepared)
            prepared = callViewHook(hookBoxSelect, object);
        if (!prepared)
            addToSelection(sceneGraphics(object->getGraphics()));
    }
}

} // namespace

bool isInFrustum(const BoxFrustum& frustum, generic_object* object, bool partial)
{
    return insidePlanes(frustum, object->getPosition(), object->radius, partial);
}

void sortIntoBoxLists(generic_object* object)
{
    empire* active = getActiveEmpire();
    const int kind = object->getKind();
    if (object->getOwner() == active) {
        // With the setting on, ships of role codes above 4 get the list that wins, so a mixed box
        // selects them alone. With it off, all own ships share one list.
        if (kind == kindHulled)
            boxLists[configSettings.bMilitaryDragSelect && militaryShip(object) ? ownMilitary : ownShips].push_back(
                object);
        else
            boxLists[ownOther].push_back(object);
        return;
    }
    if (!object->isVisibleTo(active))
        return;
    boxLists[kind == kindHulled ? foreignShips : kind == kindPlanet ? foreignPlanets : foreignOther].push_back(object);
}

void queryFrustum(const OctTree<generic_object>& tree, const BoxFrustum& frustum, bool partial,
                  std::vector<generic_object*>& out)
{
    // Every node and every item: the walk does not prune by the nodes' boxes, so nothing near an edge is lost.
    FrustumCollector collector;
    collector.frustum = &frustum;
    collector.partial = partial;
    collector.out = &out;
    std::vector<const OctTree<generic_object>*> stack{&tree};
    while (!stack.empty()) {
        const OctTree<generic_object>* node = stack.back();
        stack.pop_back();
        for (const auto& item : node->items)
            collector.visit(item);
        for (const auto& child : node->children)
            if (child)
                stack.push_back(child.get());
    }
}

// p1 and p2 must be the upper left and lower right corners, in either order. With one axis alone
// swapped, the side planes would face outward.
BoxFrustum buildBoxFrustum(const core::position2di& p1, const core::position2di& p2)
{
    GalaxyViewPlatform& platform = viewPlatform();
    core::line3df a = platform.rayThrough(p1), b = platform.rayThrough({p2.X, p1.Y}),
                  c = platform.rayThrough({p1.X, p2.Y}), d = platform.rayThrough(p2);
    const core::vector3df eye = platform.cameraPosition();
    const core::vector3df view = normalised(platform.cameraTarget() - eye);
    float nearValue = 1.f, farValue = 1e9f;
    platform.cameraClip(nearValue, farValue);
    BoxFrustum f;
    f.planes[0] = planeThrough(eye + view * nearValue, view);
    f.planes[1] = planeThrough(eye + view * farValue, -view);
    // Each ray's start onto the near plane.
    for (core::line3df* ray : {&a, &b, &c, &d}) {
        const core::vector3df dir = ray->end - ray->start;
        const float along = f.planes[0].normal.dotProduct(dir);
        if (std::fabs(along) > 1e-12f) {
            // Solves for the point on the ray at distance 0: a start at -1 and an advance of 10
            // per full length give t = 0.1. A ray parallel to the plane is left alone, which
            // avoids dividing by zero.
            const float t = -(f.planes[0].normal.dotProduct(ray->start) + f.planes[0].d) / along;
            ray->start += dir * t;
        }
    }
    // The order of the factors turns each side's normal inward; swapping them turns that side
    // inside out.
    f.planes[2] = planeThrough(a.start, (a.end - a.start).crossProduct(c.start - a.start));
    f.planes[3] = planeThrough(a.start, (b.start - a.start).crossProduct(a.end - a.start));
    f.planes[4] = planeThrough(b.start, (d.start - b.start).crossProduct(b.end - b.start));
    f.planes[5] = planeThrough(c.start, (c.end - c.start).crossProduct(d.start - c.start));
    return f;
}

void boxSelect(const core::position2di& p1, const core::position2di& p2)
{
    objGalaxy* galaxy = universeState.currentGalaxy;
    if (!galaxy)
        return;
    const BoxFrustum frustum = buildBoxFrustum(p1, p2);
    const core::vector3df eye = viewPlatform().cameraPosition();
    const bool partial = !appState.controlDown.load(std::memory_order_relaxed);
    static std::vector<generic_object*> systems; // main thread only; storage kept between boxes
    systems.clear();
    // Partial even with Control: a system cut by the box's edge can hold ships that lie fully
    // inside.
    queryFrustum(galaxy->getOctTree(), frustum, true, systems);
    if (!appState.shiftDown.load(std::memory_order_relaxed))
        selectOnly(nullptr);

    bool found = false;
    {
        SystemLockGuard hold(galaxy);
        const auto& children = galaxy->getChildren();
        // The galaxy's systems come first among its children, so this starts at the loose objects
        // behind them.
        for (size_t i = galaxy->getSystemCount(); i < children.size(); ++i) {
            generic_object* object = children[i];
            if ((object->getPosition() - eye).getLengthSQ() < selectRange * selectRange &&
                isInFrustum(frustum, object, partial)) {
                found = true;
                sortIntoBoxLists(object);
            }
        }
    }
    for (generic_object* object : systems) {
        auto* system = dynamic_cast<solarSystem*>(object);
        if (!system || object->getKind() != kindSystem)
            continue;
        SystemLockGuard hold(system);
        // A system passes when its sphere comes within range: radius 20000 is near enough below a
        // distance of 105000. found is set even if the box holds nothing inside, and then no
        // system is selected instead.
        if (system->radius + selectRange > (system->getPosition() - eye).getLength()) {
            found = true;
            for (generic_object* inside : system->getChildren())
                if (isInFrustum(frustum, inside, partial))
                    sortIntoBoxLists(inside);
        }
    }

    bool prepared = resolveViewHook(hookBoxSelect) >= 0;
    if (found) {
        for (const auto& list : boxLists)
            if (!list.empty()) {
                selectList(list, prepared);
                break;
            }
        SelectionLockGuard hold;
        // The first selected object whose handler is a fleet becomes the sub-selection.
        for (unsigned n = 0, count = getSelectedObjectCount(); n < count; ++n) {
            graphicsObject* g = getSelectedAt(n);
            if (g && fleetHandled(g)) {
                setSubSelection(n);
                break;
            }
        }
    } else {
        // With Control held the first query was too generous, so it is repeated by centres;
        // otherwise its result is used as it is.
        if (!partial) {
            systems.clear();
            queryFrustum(galaxy->getOctTree(), frustum, false, systems);
        }
        std::vector<generic_object*>& caught = boxLists[ownOther]; // a list the lists' clearing empties anyway
        for (generic_object* object : systems)
            if (object->getKind() == kindSystem)
                caught.push_back(object);
        selectList(caught, prepared);
    }
    // Pointers left here would join the next box's lists.
    for (auto& list : boxLists)
        list.clear();
}
