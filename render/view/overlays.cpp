// The overlay nodes and their placement each frame.
#include "render/view/overlays.h"

#include <irrlicht/irrlicht.h>

#include <cmath>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/event_handler.h"
#include "app/session_state.h"
#include "empire/empire_registry.h"
#include "orders/object_ai.h"
#include "orders/order.h"
#include "render/render_state.h"
#include "render/galaxy_view_link.h"
#include "render/nodes/internal/beam_node.h"
#include "render/nodes/billboard_node.h"
#include "render/objects/graphics_object.h"
#include "render/objects/render_group.h"
#include "render/resources/resource_registry.h"
#include "render/view/selection.h"
#include "universe/fake_mobile_mover.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/mobile_mover.h"
#include "universe/network_link.h"
#include "universe/object_flags.h"

using namespace irr;
using scene::CBeamNode;

namespace {

// Indexes into beams and beamColours, so a new entry goes before beamCount with its colour at the
// same position. The sub entries belong to the sub-selected object, the hover ones to the object
// under the cursor, the move ones to a move being aimed.
enum Beam { subDestination, hoverDestination, subRally, hoverRally, moveTarget, moveDrop, movePlane, subHeight,
            hoverHeight, beamCount };
constexpr unsigned beamColours[beamCount] = {0xFF00FF00, 0xFF00FF00, 0xFFC8C832, 0xFFC8C832, 0xFF00FF00,
                                             0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080};
// Two objects that follow each other would recurse without end; destinationAt gives up once it is
// more than this many targets away from the object asked about.
constexpr int maxFollowedTargets = 4;
constexpr unsigned orderLineColour = 0xFF00FF00;

// Each filled slot owns one reference. A null first element means the set does not exist, which is
// what the per-frame functions test before they touch the rest.
CBeamNode* beams[beamCount] = {};
CBeamNode* orderLines[maxOrderLines] = {};
scene::IBillboardSceneNode* rings[2] = {};

// What was last queued for the network check, and when it may be queued again (game seconds).
const graphicsObject* lastChecked = nullptr;
double nextCheck = 0;

void hide(scene::ISceneNode* node)
{
    if (node)
        node->setVisible(false);
}

template <class Node>
void dropNode(Node*& node)
{
    // remove() takes the node out of the scene and drop() gives back the reference that makeBeam
    // or makeRing took; that reference keeps the node alive between the two.
    if (node) {
        node->remove();
        node->drop();
    }
    node = nullptr;
}

CBeamNode* makeBeam(unsigned colour)
{
    CBeamNode* beam = scene::addBeamNode(renderState.device.sceneManager, nullptr, {0, 0, 0}, {1, 0, 0}, -1, 1.f);
    beam->grab();
    beam->setWidth(0.75f);
    // Assigned before the culling flag below is set, because it replaces the whole material, flag
    // included.
    beam->getMaterial(0) = *findMaterial(L"beam");
    beam->setColor(video::SColor(colour));
    beam->setVisible(false);
    beam->setSecondLayer(false);
    // The band faces away from the camera along half the directions a line can take: seen from its back it
    // must still show.
    beam->getMaterial(0).BackfaceCulling = false;
    return beam;
}

scene::IBillboardSceneNode* makeRing()
{
    scene::IBillboardSceneNode* ring = scene::addBillboardNode(renderState.device.sceneManager, nullptr, {10, 10});
    // A ring becomes a child of the node it surrounds. This reference keeps the pointer good when
    // that node goes and lets go of its children.
    ring->grab();
    ring->getMaterial(0) = *findMaterial(L"rangeRing");
    ring->setVisible(false);
    return ring;
}

// A line from `from` to `to`, as wide as it looks from the camera.
void placeBeam(CBeamNode* beam, const core::vector3df& from, const core::vector3df& to, float factor)
{
    beam->setVisible(true);
    beam->setPosition(from);
    beam->setEnd(to - from);
    // The absolute position must be renewed before the scaling, which reads it; otherwise the
    // width would be measured from the beam's previous place.
    beam->updateAbsolutePosition();
    scaleBeamByDistance(beam, factor);
}

core::vector3df nodePosition(const graphicsObject* g) { return g->getNode()->getAbsolutePosition(); }

// The graphics object under the cursor, as the galaxy view picks it.
graphicsObject* objectUnderCursor()
{
    scene::ICameraSceneNode* camera =
        renderState.device.sceneManager ? renderState.device.sceneManager->getActiveCamera() : nullptr;
    if (!camera || !renderState.device.collision || !renderState.device.cursor)
        return nullptr;
    const core::line3df ray =
        renderState.device.collision->getRayFromScreenCoordinates(renderState.device.cursor->getPosition(), camera);
    return galaxyViewLink->pickObjectAlongRay(ray);
}

bool sameObject(const graphicsObject* a, const graphicsObject* b)
{
    // Compared by UID, so two graphics objects that stand for one simulated object count as the
    // same.
    return a && b && a->getObject() && b->getObject() && a->getObject()->getUID() == b->getObject()->getUID();
}

void placeObjectLines(graphicsObject* g, Beam destination, Beam rally, Beam height)
{
    // The caller holds the object's lock, as all three functions read simulated state.
    placeDestinationLine(g, beams[destination]);
    placeRallyLine(g, beams[rally]);
    placeHeightLine(g, beams[height]);
}

// A client asks the server to confirm the sub-selected object three times a second.
void queueNetworkCheck(const graphicsObject* s, generic_object* o)
{
    NetworkLink& network = *networkLink;
    if (!network.isClient())
        return;
    const double now = currentGameTime();
    // A newly selected object is checked at once; the same one waits: queued at 10.0, it is queued
    // again only after 10.33.
    if (s == lastChecked && now <= nextCheck)
        return;
    lastChecked = s;
    nextCheck = now + 1.0 / 3.0;
    network.requestObjectSync(o);
}

template <class Mover>
bool followDestination(const Mover& mover, core::vector3df& out, int depth);

bool destinationAt(const generic_object* object, core::vector3df& out, int depth)
{
    // Cleared because followDestination adds the target's place to it. The caller's value is
    // therefore lost even when the answer is false.
    out = {0, 0, 0};
    if (depth > maxFollowedTargets || !object)
        return false;
    const MoveHandler* handler = object->getMover();
    if (const auto* free = dynamic_cast<const MobileMover*>(handler))
        return followDestination(*free, out, depth);
    if (const auto* fake = dynamic_cast<const FakeMobileMover*>(handler))
        return fake->getHasDestination() && followDestination(*fake, out, depth);
    return false;
}

// The target's place: its drawn place when it has graphics, else its simulated one.
core::vector3df targetPosition(const generic_object* target)
{
    const graphicsObject* g = sceneGraphics(target->getGraphics());
    return g && g->getNode() ? nodePosition(g) : target->getPosition();
}

template <class Mover>
bool followDestination(const Mover& mover, core::vector3df& out, int depth)
{
    // Without thrust the object counts as going nowhere, whatever destination its mover still
    // holds.
    if (mover.getThrust() < 0.0001f)
        return false;
    generic_object* target = mover.getTarget();
    if (!target || !target->isValid()) {
        out = mover.getDestination();
        return true;
    }
    target->addRef(); // held while it is read
    // In offset mode the destination is an offset from the target. A target that is itself going
    // somewhere passes on its own destination, without the offset; one at rest at (100, 0, 20)
    // with an offset of (5, 0, 0) gives (105, 0, 20). Outside this mode `out` is still zero and
    // becomes the target's place.
    if (mover.getOffsetMode()) {
        if (destinationAt(target, out, depth + 1)) {
            releaseObject(target);
            return true;
        }
        out = mover.getDestination();
    }
    out += targetPosition(target);
    releaseObject(target);
    return true;
}

// The object's first move order's target: the target object's drawn place, else the order's point.
bool moveOrderTarget(const generic_object* o, core::vector3df& out)
{
    const ObjectAI* ai = o->getAI();
    const unsigned count = ai ? ai->getOrderCount() : 0;
    for (unsigned i = 0; i < count; ++i) {
        const Order* order = ai->getOrder(i);
        // Only the first move order counts: orders of other types before it are passed over, but a
        // move whose target is no longer valid, or that has neither target nor point, ends the
        // search with false.
        if (!order || order->getType() != OrdT_Move)
            continue;
        if (generic_object* target = order->getTargetObject()) {
            if (!target->isValid())
                return false;
            target->addRef(); // held while it is read
            out = targetPosition(target);
            releaseObject(target);
            return true;
        }
        if (!order->hasDestination())
            return false;
        out = order->getTargetPoint();
        return true;
    }
    return false;
}

// The kind decides which cast is valid. Other kinds give zero, which placeRangeRing takes as no
// ring.
float objectReach(generic_object* o)
{
    if (o->getKind() == kindHulled)
        return static_cast<objHulled*>(o)->getMaxRange();
    if (o->getKind() == kindPlanet)
        return static_cast<objHabitation*>(o)->getMaxRange();
    return 0;
}

} // namespace

void createOverlays()
{
    // A second call does nothing until removeOverlays has cleared the slots, so nodes are not made
    // twice.
    if (beams[0] || !renderState.device.sceneManager)
        return;
    for (int i = 0; i < beamCount; ++i)
        beams[i] = makeBeam(beamColours[i]);
    for (CBeamNode*& line : orderLines)
        line = makeBeam(orderLineColour);
    rings[0] = makeRing();
    rings[1] = makeRing();
    lastChecked = nullptr;
    nextCheck = 0;
}

void removeOverlays()
{
    for (CBeamNode*& beam : beams)
        dropNode(beam);
    for (CBeamNode*& line : orderLines)
        dropNode(line);
    for (scene::IBillboardSceneNode*& ring : rings)
        dropNode(ring);
    lastChecked = nullptr;
}

CBeamNode* overlayBeam(int index) { return index >= 0 && index < beamCount ? beams[index] : nullptr; }
CBeamNode* orderLine(unsigned index) { return index < maxOrderLines ? orderLines[index] : nullptr; }

bool getMoverDestination(const generic_object* object, core::vector3df& out) { return destinationAt(object, out, 0); }

void scaleBeamByDistance(CBeamNode* beam, float factor)
{
    scene::ICameraSceneNode* camera =
        renderState.device.sceneManager ? renderState.device.sceneManager->getActiveCamera() : nullptr;
    if (!camera)
        return;
    const core::vector3df from = beam->getAbsolutePosition();
    const core::vector3df eye = camera->getAbsolutePosition();
    // The nearest point of the segment counts, not its start, so a long beam that passes close by
    // does not swell: factor 0.003 at 200 units gives a width of 0.6.
    const core::vector3df nearest = closestPointOnSegment(eye, core::line3df(from, from + beam->getEnd()));
    beam->setWidth(factor * eye.getDistanceFrom(nearest));
}

void placeDestinationLine(graphicsObject* g, CBeamNode* line)
{
    generic_object* o = g ? g->getObject() : nullptr;
    core::vector3df d;
    if (!o || !o->isValid() || o->getOwner() != getActiveEmpire() || !getMoverDestination(o, d)) {
        hide(line);
        return;
    }
    line->setPosition(nodePosition(g));
    // Measured from the simulated position, while the line starts at the drawn one. With radius 3,
    // a goal within 6 units hides the line.
    if ((d - o->getPosition()).getLength() <= 2.f * o->radius) {
        hide(line); // already within two radii of its goal
        return;
    }
    placeBeam(line, nodePosition(g), d, 0.003f);
}

void placeOrderLine(graphicsObject* g, CBeamNode* line)
{
    generic_object* o = g ? g->getObject() : nullptr;
    core::vector3df to;
    // The tests run left to right: moveOrderTarget fills `to` before the distance uses it.
    if (!o || !line || !o->isValid() || o->getOwner() != getActiveEmpire() || !moveOrderTarget(o, to) ||
        (to - o->getPosition()).getLength() <= 2.f * o->radius) { // none, or there within two radii
        hide(line);
        return;
    }
    placeBeam(line, nodePosition(g), to, 0.003f);
}

void placeRallyLine(graphicsObject* g, CBeamNode* line)
{
    generic_object* o = g ? g->getObject() : nullptr;
    generic_object* rally = o && o->isValid() ? o->getRally() : nullptr;
    // The line ends at the rally object's drawn place, so one without a node gets no line.
    if (!rally || !rally->isValid() || !rally->getGraphics() || !sceneGraphics(rally->getGraphics())->getNode()) {
        hide(line);
        return;
    }
    rally->addRef();
    placeBeam(line, nodePosition(g), nodePosition(sceneGraphics(rally->getGraphics())), 0.006f);
    releaseObject(rally);
}

void placeHeightLine(graphicsObject* g, CBeamNode* line)
{
    generic_object* o = g ? g->getObject() : nullptr;
    const generic_object* container = g && g->group ? g->group->getObject() : nullptr;
    // An object directly in the galaxy gets no height line, and plane mode 3 turns the lines off
    // for the rest.
    if (!o || !o->isValid() || !container || container->getKind() == kindGalaxy ||
        configSettings.iSystemPlaneMode == 3) {
        hide(line);
        return;
    }
    const float y = o->position.Y;
    if (std::fabs(y) < 0.1f) {
        hide(line);
        return;
    }
    const core::vector3df from = nodePosition(g);
    // Runs straight to the level where y would be zero: with y 12 and a drawn height of 52 the
    // line ends at 40.
    placeBeam(line, from, from + core::vector3df(0, -y, 0), 0.003f);
}

void placeRangeRing(graphicsObject* g, scene::IBillboardSceneNode* ring)
{
    generic_object* o = g ? g->getObject() : nullptr;
    if (!o || !o->isValid()) {
        hide(ring);
        return;
    }
    o->lock();
    // The reach starts at the object's edge: radius 5 and range 100 give a ring of radius 105, set
    // below as a size of 210. Another empire's object gets 0 and one without range just its
    // radius; both hide the ring.
    const float reach = o->getOwner() == getActiveEmpire() ? objectReach(o) + g->radius : 0.f;
    o->unlock();
    if (reach <= g->radius) {
        hide(ring);
        return;
    }
    ring->setVisible(true);
    // As a child of the object's node the ring moves along with it, so only a change of object
    // needs a new parent.
    if (ring->getParent() != g->getNode())
        ring->setParent(g->getNode());
    ring->setSize(core::dimension2df(2.f * reach, 2.f * reach));
    ring->updateAbsolutePosition();
}

namespace {

// The sub-selected object, held (release it with releaseGraphicsObject), or null. The selection lock is left before
// the caller takes the object's system lock: the lock order puts the system lock first, and a script that selects
// from the GUI worker takes them in that order.
graphicsObject* holdSubSelected()
{
    // The grab below happens under this lock, so a deselection on another thread cannot free the
    // object before the caller holds it.
    SelectionLockGuard selection;
    graphicsObject* s = getSelectedAt(getSubSelection());
    if (s)
        s->grab();
    return s;
}

} // namespace

void drawSelectionOverlays()
{
    if (!beams[0])
        return;
    graphicsObject* s = holdSubSelected();
    if (!s) {
        for (Beam b : {subDestination, subRally, subHeight})
            hide(beams[b]);
    } else if (generic_object* o = s->getObject()) {
        // This object is unlocked before the hovered one is locked, so the two locks are not held
        // together here.
        o->lock();
        queueNetworkCheck(s, o);
        placeObjectLines(s, subDestination, subRally, subHeight);
        o->unlock();
    }
    graphicsObject* h = objectUnderCursor();
    if (!h || sameObject(h, s)) {
        for (Beam b : {hoverDestination, hoverRally, hoverHeight})
            hide(beams[b]);
    } else if (generic_object* o = h->getObject()) {
        o->lock();
        placeObjectLines(h, hoverDestination, hoverRally, hoverHeight);
        o->unlock();
    }
    // Comes after the placing, which makes the beams visible again. While a move is aimed, its
    // line stands in for the current destination; with shift the aim starts from the end of the
    // queued path, so the present lines stay.
    if (beams[moveTarget]->isVisible() && !appState.shiftDown.load(std::memory_order_relaxed)) {
        hide(beams[subDestination]);
        hide(beams[hoverDestination]);
    }
    releaseGraphicsObject(s);
    drawOrderLines();
}

void drawOrderLines()
{
    if (!orderLines[0])
        return;
    graphicsObject* held[maxOrderLines];
    // The objects come back held and are released in the loop; line i goes to object i.
    const unsigned count = holdSelectedOfKind(kindHulled, held, maxOrderLines);
    for (unsigned i = 0; i < count; ++i) {
        generic_object* o = held[i]->getObject();
        o->lock(); // its orders change on its system's thread
        placeOrderLine(held[i], orderLines[i]);
        o->unlock();
        releaseGraphicsObject(held[i]);
    }
    for (unsigned i = count; i < maxOrderLines; ++i)
        hide(orderLines[i]);
}

void updateHoverHighlight()
{
    if (!rings[0])
        return;
    if (!appState.altDown.load(std::memory_order_relaxed) || galaxyViewLink->leftButtonHeld()) {
        hide(rings[0]);
        hide(rings[1]);
        return;
    }
    graphicsObject* s = holdSubSelected();
    if (s)
        placeRangeRing(s, rings[0]);
    else
        hide(rings[0]);
    graphicsObject* h = objectUnderCursor();
    if (h && (!s || !sameObject(h, s)))
        placeRangeRing(h, rings[1]);
    else
        hide(rings[1]);
    releaseGraphicsObject(s);
}

void showMoveTargetLines(graphicsObject* g)
{
    generic_object* o = g ? g->getObject() : nullptr;
    core::vector3df t;
    float a = 0;
    if (!o || !beams[0] || !galaxyViewLink->moveToPointTarget(t, a))
        return;
    // The point t lies at the foot and a is the height above it: t (40, 0, 10) with a 15 aims at
    // (40, 15, 10).
    const core::vector3df aim(t.X, t.Y + a, t.Z);
    o->lock();
    core::vector3df p = o->getPosition();
    if (appState.shiftDown.load(std::memory_order_relaxed) && o->getAI())
        p = o->getAI()->getFinalDestination(); // the end of the queued path
    o->unlock();
    placeBeam(beams[moveTarget], p, aim, 0.003f);
    // With no height the drop would have no length and the plane line would cover the main one.
    if (std::fabs(a) > 0.001f) {
        placeBeam(beams[moveDrop], t, aim, 0.003f);
        placeBeam(beams[movePlane], p, t, 0.003f);
    } else {
        hide(beams[moveDrop]);
        hide(beams[movePlane]);
    }
}

void hideMoveTargetLines()
{
    // Hiding moveTarget also lets the destination lines show again, since drawSelectionOverlays
    // tests its visibility.
    for (Beam b : {moveTarget, moveDrop, movePlane})
        hide(beams[b]);
}
