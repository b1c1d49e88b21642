// Graphics objects: counting, hiding, the per-frame update, render-group membership and picking.
#include "render/objects/graphics_object.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/log.h"
#include "render/object_sounds.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/objects/render_group.h"
#include "render/objects/render_state.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "universe/generic_object.h"

using namespace irr;

namespace {

// Objects are drawn within radius x sqrt(7,000,000) of the camera: about 2,646 radii.
constexpr float drawReachSquared = 7000000.f;

// A queued move holds one reference on each non-null pointer; applyGroupMoves or clearGroupMoves
// gives both back.
struct GroupMove {
    graphicsObject* object;
    renderGroup* group;
};
// Guards only regroupQueue, so a thread can queue a move without taking the render lock.
std::mutex regroupLock;
std::vector<GroupMove> regroupQueue;

} // namespace

std::map<const generic_object*, renderGroup*>& renderGroupMap()
{
    static std::map<const generic_object*, renderGroup*> map;
    return map;
}

renderGroup* findRenderGroup(const generic_object* container)
{
    auto& map = renderGroupMap();
    // A lookup with find leaves the map unchanged, where operator[] would insert a null entry for
    // an unknown container.
    auto found = map.find(container);
    return found != map.end() ? found->second : nullptr;
}

scene::ISceneNode* groupNodeFor(const generic_object* object)
{
    renderGroup* container = findRenderGroup(object->getParent());
    return container ? container->getNode() : nullptr;
}

// The main thread writes it each frame; the factory's first update of a new mesh may run on a processing thread.
core::vector3df cameraPosition()
{
    core::vector3df& p = renderState.orbitCamera.position;
    return {std::atomic_ref<float>(p.X).load(std::memory_order_relaxed),
            std::atomic_ref<float>(p.Y).load(std::memory_order_relaxed),
            std::atomic_ref<float>(p.Z).load(std::memory_order_relaxed)};
}

graphicsObject::graphicsObject(generic_object* owner, scene::ISceneNode* sceneNode) : object(owner), node(sceneNode)
{
    object->addRef();
    node->grab();
    attachRenderState(node, object);
    // Group and child now hold references to each other, so neither count reaches zero until
    // setRenderGroup or `remove` breaks the cycle.
    if (renderGroup* container = findRenderGroup(object->getParent())) {
        container->grab();
        group = container;
        if (node->getParent() != container->getNode())
            node->setParent(container->getNode());
        addChildGraphics(this, container);
    }
}

graphicsObject::~graphicsObject()
{
    releaseObject(object);
    {
        // The release at the end of `remove` can arrive here with the render lock already held by
        // this thread, so the lock has to be recursive.
        MutexLock hold(appState.renderLock);
        deleteExtensions(); // an object deleted without its removal (a test's, a failed load's)
        if (node) {
            // Detaching drops the parent's reference to the node; the one grabbed in the
            // constructor keeps it alive until the drop below.
            node->remove();
            node->drop();
            node = nullptr;
        }
    }
    for (audio::ISound* sound : sounds)
        objectSounds->release(sound);
    for (graphicsObject* child : children)
        releaseGraphicsObject(child);
    if (group)
        releaseGraphicsObject(group);
}

void releaseGraphicsObject(graphicsObject* g)
{
    if (g && g->drop())
        deleteGraphicsObject(g);
}

// Whichever holder let go last (a group, the camera, the universe object's field), the deletion logs the same line,
// at the information level and only with -debuginfo.
void deleteGraphicsObject(graphicsObject* g)
{
    // The name is read before the delete because the destructor gives up the reference on the
    // universe object.
    if (appState.debugInfo.load(std::memory_order_relaxed))
        logInfo("Deleting graphics object for '%ls'\n", g->object->name.c_str());
    delete g;
}

double graphicsObject::getUpdateTime() const { return currentGameTime(); }

void graphicsObject::remove(bool)
{
    MutexLock hold(appState.renderLock);
    if (!live)
        return;
    // Cleared before the teardown, so a second call returns early, addExtension refuses newcomers
    // and applyGroupMoves skips moves still queued for this object.
    live = false;
    while (!children.empty()) {
        graphicsObject* child = children.back();
        // The child's node goes to the scene root first; otherwise removeAll below would detach it
        // from the scene along with this node's own children.
        child->node->setParent(child->node->getSceneManager()->getRootSceneNode());
        renderGroup* old = child->group;
        // Cleared before removeChildGraphics, whose release may delete the child. After that only
        // the pointer's value is compared, never what it points to.
        child->group = nullptr;
        if (old) {
            removeChildGraphics(child, old);
            releaseGraphicsObject(old);
        }
        if (!children.empty() && children.back() == child) { // a child that named another group
            children.pop_back();
            ++childRemovals;
            releaseGraphicsObject(child);
        }
    }
    setRenderGroup(this, nullptr);
    for (audio::ISound* sound : sounds)
        objectSounds->stopAndRelease(sound);
    sounds.clear();
    deleteExtensions();
    node->removeAll();
    // The node stays in the scene, hidden, while other holders keep references; the destructor
    // takes it out.
    node->setVisible(false);
    // This may delete the object, so no member may be touched after it.
    releaseGraphicsObject(this);
}

void graphicsObject::setHidden(bool clear, uint8_t bits)
{
    MutexLock hold(appState.renderLock);
    const bool wasShown = hideMask == 0;
    // Each bit is an independent reason to hide. With mask 6 (unseen and docked), clearing 2
    // leaves 4 and the node stays hidden; clearing 4 then gives 0 and shows it.
    hideMask = clear ? uint8_t(hideMask & ~bits) : uint8_t(hideMask | bits);
    const bool shown = hideMask == 0;
    if (shown != wasShown && node)
        node->setVisible(shown);
    if (shown != wasShown)
        for (graphicExtension* extension : extensions)
            extension->setVisible(shown);
}

void graphicsObject::addExtension(graphicExtension* extension)
{
    if (!extension)
        return;
    if (!live) {
        delete extension;
        return;
    }
    extensions.push_back(extension);
    extensionReach = -1.f;
}

void graphicsObject::updateExtensions()
{
    // An extension must not add or remove extensions from its own update: changing the vector
    // would invalidate this loop.
    for (graphicExtension* extension : extensions)
        extension->update(*this);
}

void graphicsObject::removeExtension(graphicExtension* extension)
{
    for (size_t i = extensions.size(); i-- > 0;)
        if (extensions[i] == extension) {
            extensions.erase(extensions.begin() + std::ptrdiff_t(i));
            extensionReach = -1.f;
            delete extension;
            return;
        }
}

void graphicsObject::deleteExtensions()
{
    std::vector<graphicExtension*> gone;
    // The member list is emptied before the deletes, so code run by an extension's destructor
    // finds no half-deleted entries in it.
    gone.swap(extensions);
    extensionReach = -1.f;
    for (graphicExtension* extension : gone)
        delete extension;
}

void graphicsObject::setOutOfSight(bool flag)
{
    outOfSight = flag;
    if (CObjectRenderStateAccess* state = renderStateOf(node))
        state->setFlag(CObjectRenderStateAccess::outOfSightBit, flag);
}

void graphicsObject::hideNode() { node->setVisible(false); }
void graphicsObject::showNode() { node->setVisible(true); }

bool graphicsObject::followContainer()
{
    if (!group || object->getParent() == group->getObject())
        return false;
    // A container without a group yields a null entry here, and setRenderGroup then hangs the
    // object under the scene root.
    renderGroup*& target = renderGroupMap()[object->getParent()];
    setRenderGroup(this, target);
    return true;
}

void graphicsObject::placeNode()
{
    // In the new parent's frame: published on the move (a coasting object's, extrapolated to now).
    node->setPosition(object->getShownMotion().positionAt(currentGameTime()));
    // Irrlicht would otherwise refresh the absolute position only during its own scene traversal.
    // The result builds on the parent's stored transform, so the parent must be placed first.
    node->updateAbsolutePosition();
    const core::vector3df p = node->getAbsolutePosition();
    // Comparing squares avoids a root. With radius 0.05 the left side is 0.0025 x 7,000,000 =
    // 17,500, a reach of about 132 units.
    const bool near = radius * radius * drawReachSquared > cameraPosition().getDistanceFromSQ(p);
    node->setVisible(hideMask == 0 && near);
}

void graphicsObject::updateChildren()
{
    // Indexed, with the size read on each pass, because a child's update can erase it from this
    // vector and invalidate iterators.
    for (size_t i = 0; i < children.size();) {
        graphicsObject* child = children[i];
        if (!child->update())
            ++i; // a child that returned true has left this list: the next one is now at i
    }
}

bool graphicsObject::update()
{
    if (!object->isValid()) {
        // `remove` takes the object out of its group's children, hence the true result, and may
        // delete it, so nothing else is read here.
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    // The container comes first because the position is in the parent's frame, and the node is
    // placed before the children, whose absolute positions build on it.
    const bool moved = followContainer();
    placeNode();
    updateChildren();
    return moved;
}

audio::ISound* graphicsObject::addSoundToObject(audio::ISoundSource* source, bool looped)
{
    if (soundsMuted && !looped)
        return nullptr;
    audio::ISound* sound = objectSounds->playSoundAt(source, node->getAbsolutePosition(), looped, true);
    if (!sound)
        return nullptr;
    sounds.push_back(sound);
    objectSounds->place(sound, node->getAbsolutePosition(), object->getShownMotion().velocityAt(currentGameTime()));
    // A looped sound added while muted is kept but not started; updateObjectSounds plays it once
    // the object is near and shown.
    if (!soundsMuted)
        objectSounds->play(sound);
    return sound;
}

void graphicsObject::updateObjectSounds()
{
    if (sounds.empty())
        return;
    ObjectSoundLink& link = *objectSounds;
    if (relativeDistance > 0.5f || hideMask != 0) {
        if (soundsMuted)
            return;
        soundsMuted = true;
        // Walking from the end lets an erase shift only entries already visited.
        for (size_t i = sounds.size(); i-- > 0;) {
            if (link.isLooping(sounds[i])) {
                link.pause(sounds[i]);
            } else {
                link.stopAndRelease(sounds[i]);
                sounds.erase(sounds.begin() + std::ptrdiff_t(i));
            }
        }
        return;
    }
    const bool resuming = soundsMuted;
    soundsMuted = false;
    const core::vector3df at = node->getAbsolutePosition();
    for (size_t i = sounds.size(); i-- > 0;) {
        // One-shots were dropped at muting and refused since, so a resuming pass finds only loops,
        // which are restarted without the finished test.
        if (!resuming && link.isFinished(sounds[i])) {
            link.release(sounds[i]);
            sounds.erase(sounds.begin() + std::ptrdiff_t(i));
            continue;
        }
        link.place(sounds[i], at, object->getShownMotion().velocityAt(currentGameTime()));
        if (resuming)
            link.play(sounds[i]);
    }
}

void addChildGraphics(graphicsObject* object, renderGroup* group)
{
    object->grab();
    group->children.push_back(object);
}

void removeChildGraphics(graphicsObject* object, renderGroup* group)
{
    auto& list = group->children;
    // Finds the earliest entry. Moving A into its own group turns [A, B, C] into [A, B, C, A],
    // then [B, C, A].
    auto found = std::find(list.begin(), list.end(), object);
    if (found == list.end())
        return;
    list.erase(found);
    ++group->childRemovals;
    releaseGraphicsObject(object);
}

void setRenderGroup(graphicsObject* object, renderGroup* group)
{
    scene::ISceneNode* node = object->getNode();
    if (group) {
        addChildGraphics(object, group);
        node->setParent(group->getNode());
    } else {
        node->setParent(node->getSceneManager()->getRootSceneNode());
    }
    renderGroup* old = object->group;
    // This drops a reference and object->group is written afterwards, so the scene or the caller
    // must still hold one.
    if (old)
        removeChildGraphics(object, old);
    // Taken before the old group is released, so a move into the same group cannot bring its count
    // to zero.
    if (group)
        group->grab();
    object->group = group;
    if (old)
        releaseGraphicsObject(old);
}

void attachGraphicsToGroup(renderGroup* group, graphicsObject* object)
{
    std::lock_guard<std::mutex> hold(regroupLock);
    // The references keep both alive until the main thread reaches the move, even if every other
    // holder lets go meanwhile.
    if (group)
        group->grab();
    if (object)
        object->grab();
    regroupQueue.push_back({object, group});
}

namespace {
std::vector<GroupMove> takeGroupMoves()
{
    std::lock_guard<std::mutex> hold(regroupLock);
    std::vector<GroupMove> moves;
    // The lock covers only the swap. Moves queued while these are being applied wait for the next
    // call.
    moves.swap(regroupQueue);
    return moves;
}
} // namespace

void applyGroupMoves()
{
    for (const GroupMove& move : takeGroupMoves()) {
        // A null group does not mean the scene root here: such a move is dropped, as is one for a
        // removed object. The references are released either way.
        if (move.object && move.group && move.object->isLive())
            setRenderGroup(move.object, move.group);
        releaseGraphicsObject(move.object);
        releaseGraphicsObject(move.group);
    }
}

void clearGroupMoves()
{
    for (const GroupMove& move : takeGroupMoves()) {
        releaseGraphicsObject(move.object);
        releaseGraphicsObject(move.group);
    }
}

core::vector3df closestPointOnSegment(const core::vector3df& point, const core::line3df& segment)
{
    const core::vector3df along = segment.end - segment.start;
    const float length = along.getLength();
    // A zero-length segment has no direction, and dividing by its length would fail.
    if (length <= 0)
        return segment.start;
    const core::vector3df unit = along / length;
    // The projection's length along the segment. From (0,0,0) to (10,0,0), point (3,4,0) gives t =
    // 3 and the result (3,0,0); a t of -2 would give the start.
    const float t = unit.dotProduct(point - segment.start);
    if (t < 0)
        return segment.start;
    if (t > length)
        return segment.end;
    return segment.start + unit * t;
}

bool raySphereDistance(const core::vector3df& s, const core::vector3df& e, const core::vector3df& c, float r,
                       float& distance)
{
    core::vector3df u = e - s;
    if (std::fabs(u.getLengthSQ()) > 1e-8f)
        u.normalize();
    const core::vector3df toCentre = c - s;
    const float l2 = toCentre.getLengthSQ();
    const float a = u.dotProduct(toCentre);
    // l2 - a * a is the squared miss distance and d the squared half chord. With s at the origin,
    // u along x, centre (10,3,0) and r = 5: a = 10, l2 = 109, d = 25 - 9 = 16, distance = 10 - 4 =
    // 6.
    const float d = r * r - (l2 - a * a);
    if (d < 0)
        return false;
    // The nearer crossing, which is negative when s lies inside the sphere or beyond it.
    distance = float(double(a) - std::sqrt(double(d)));
    return true;
}

bool graphicsObject::intersectRay(const core::line3df& ray, float& distance) const
{
    return raySphereDistance(ray.start, ray.end, node->getAbsolutePosition(), radius, distance);
}

core::vector3df graphicsObject::getSurfacePoint(const core::vector3df& target) const
{
    const core::vector3df c = node->getAbsolutePosition();
    const core::vector3df toward = target - c;
    if (std::fabs(toward.getLengthSQ()) <= 1e-8f)
        return target;
    // Scales the offset to the radius: 2 for a target 8 away multiplies it by 0.25. A target
    // inside the sphere is pushed out to the surface.
    return c + toward * (radius / toward.getLength());
}

// Direct hits beat near misses; among direct hits the nearest centre wins (ties keep the earlier), a near miss wins
// by a smaller ratio of miss distance to the tolerance, weighed by its distance from the start.
void graphicsObject::pickRay(RayPickQuery& query)
{
    // Hiding an object also keeps its children from being picked.
    if (hideMask != 0)
        return;
    for (graphicsObject* child : children)
        child->pickRay(query);
    const core::vector3df c = node->getAbsolutePosition();
    const core::vector3df q = closestPointOnSegment(c, core::line3df(query.start, query.end));
    // The allowance grows with distance: at the default 1/70, a closest point 70 units from the
    // start allows a miss of 1 beyond the radius.
    const float tolerance = (q - query.start).getLength() * query.tolerance;
    const float d = (c - q).getLength();
    if (tolerance + radius < d)
        return;
    const float h = (c - query.start).getLength();
    if (d <= radius) {
        // The first direct hit replaces any near miss, however close; later ones must be strictly
        // nearer.
        if (!query.directHit || query.bestDistance > h) {
            query.best = this;
            query.bestDistance = h;
            query.directHit = true;
        }
        return;
    }
    if (query.directHit)
        return;
    // The tolerance is above zero here: d exceeds the radius, yet passed the test against
    // tolerance + radius.
    offerNearMiss(query, this, d / tolerance + 0.2f, h);
}

void graphicsObject::pickReach(float& fixed, float& scaled) const
{
    // The finite case mirrors the rejection test in pickRay, so the two must change together.
    fixed = children.empty() ? radius : std::numeric_limits<float>::infinity();
    scaled = 0;
}

void offerNearMiss(RayPickQuery& query, graphicsObject* g, float ratio, float distance)
{
    // With a best of 0.7 at 70 (product 49), 0.5 at 80 (40) wins, 0.5 at 120 (60) loses on the
    // product and 0.8 at 10 loses on the ratio. A fresh query's product exceeds the float range,
    // yet still compares greater than any finite offer.
    if (query.bestRatio * query.bestDistance > ratio * distance && query.bestRatio > ratio) {
        query.best = g;
        query.bestRatio = ratio;
        query.bestDistance = distance;
    }
}
