// The culling node of render groups.
#include "render/objects/system_culling_node.h"

#include <irrlicht/ICameraSceneNode.h>
#include <irrlicht/ISceneManager.h>

#include "render/objects/render_group.h"

using namespace irr;

namespace {

// A child is asked for while the one this many places before it is walked.
constexpr size_t prefetchAhead = 4;

// The lines of a node that its animation and registration read: an icon reads from its table of functions to its
// material's type, 0x1e0 bytes on.
void prefetchNode(const scene::ISceneNode* node)
{
    const char* at = reinterpret_cast<const char*>(node);
    for (int line = 0; line < 8; ++line)
        __builtin_prefetch(at + line * 64);
}

} // namespace

SystemCullingNode::SystemCullingNode(scene::ISceneManager* manager, scene::ISceneNode* parent)
    : scene::ExtendedNode<scene::ISceneNode>(parent ? parent : manager->getRootSceneNode(), manager, -1)
{
    setAutomaticCulling(scene::E_CULLING_TYPE(scene::EAC_BOX | scene::EAC_FRUSTUM_SPHERE));
}

// The node places itself now; its children wait for the registration, which reaches them only when the system is in
// view: a system out of view costs its own placing and one culling test, whatever it holds. What else reads a
// child's place (picking, sounds, the camera) reads what the child's graphics object placed itself.
void SystemCullingNode::OnAnimate(u32 timeMs)
{
    if (!IsVisible)
        return;
    for (auto at = Animators.begin(); at != Animators.end();) {
        scene::ISceneNodeAnimator* animator = *at;
        ++at; // first: an animator may take itself out
        animator->animateNode(this, timeMs);
    }
    updateAbsolutePosition();
    animationTime = timeMs;
    childrenAnimated = false;
}

// The scene manager accepts the node only when its culling test passes, and a system's node only when its children's
// reach is in the view as well; only then are the children animated (once per frame) and registered, in one walk:
// each child is animated and at once registered, while what it is made of is still at hand. Hidden children skip
// both, as the engine's own walk skips them at its first test: engine nodes stay in the list while hidden.
void SystemCullingNode::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    if (getAutomaticCulling() != scene::EAC_OFF) {
        if (SceneManager->isCulled(this)) // the scene's own test; the node itself draws nothing
            return;
        const scene::ICameraSceneNode* camera = SceneManager->getActiveCamera();
        if (systemRadius >= 0 && camera &&
            !systemReachInView(*camera->getViewFrustum(), getAbsolutePosition(), systemRadius,
                               camera->getAbsolutePosition()))
            return;
    }
    const bool animate = !childrenAnimated;
    childrenAnimated = true;
    // By index: a child's animation may hide it, move it or show another, which changes the list under the walk. A
    // child that left its place hands it to the last one, which is walked there next.
    for (size_t i = 0; i < walked.size();) {
        scene::ISceneNode* child = walked[i];
        if (i + prefetchAhead < walked.size()) // the children lie apart in memory: each would be a wait
            prefetchNode(walked[i + prefetchAhead]);
        if (!child->isVisible()) {
            ++i;
            continue;
        }
        if (animate) {
            child->OnAnimate(animationTime);
            if (i >= walked.size() || walked[i] != child)
                continue;
            if (!child->isVisible()) { // an engine node hid itself
                ++i;
                continue;
            }
        }
        child->OnRegisterSceneNode();
        ++i;
    }
}

void SystemCullingNode::addChild(scene::ISceneNode* child)
{
    ISceneNode::addChild(child);
    if (!child || child->getParent() != this)
        return;
    Place& place = places[child];
    place = {Children.getLast(), notWalked};
    // A node of ours says when it is shown again; an engine node is walked whatever it is.
    if (child->isVisible() || !scene::extendedNode(child))
        walk(child, place);
}

// The child trades places with the first one, where the engine's own removal finds it at once.
bool SystemCullingNode::removeChild(scene::ISceneNode* child)
{
    const auto found = places.find(child);
    if (found == places.end())
        return false;
    scene::ISceneNodeList::Iterator at = found->second.at;
    stopWalking(found->second);
    places.erase(found);
    scene::ISceneNodeList::Iterator first = Children.begin();
    if (at != first) {
        scene::ISceneNode* front = *first;
        *at = front;
        *first = child;
        places[front].at = at;
    }
    return ISceneNode::removeChild(child);
}

void SystemCullingNode::removeAll()
{
    places.clear();
    walked.clear();
    walkedPlaces.clear();
    ISceneNode::removeAll();
}

void SystemCullingNode::childVisibilityChanged(scene::ISceneNode* child, bool shown)
{
    const auto found = places.find(child);
    if (found == places.end())
        return;
    if (shown)
        walk(child, found->second);
    else
        stopWalking(found->second);
}

void SystemCullingNode::walk(scene::ISceneNode* child, Place& place)
{
    if (place.walkedAt != notWalked)
        return;
    place.walkedAt = walked.size();
    walked.push_back(child);
    walkedPlaces.push_back(&place);
}

// The last walked child fills the gap.
void SystemCullingNode::stopWalking(Place& place)
{
    const size_t gap = place.walkedAt;
    if (gap == notWalked)
        return;
    place.walkedAt = notWalked;
    scene::ISceneNode* last = walked.back();
    Place* lastPlace = walkedPlaces.back();
    walked.pop_back();
    walkedPlaces.pop_back();
    if (gap == walked.size())
        return;
    walked[gap] = last;
    walkedPlaces[gap] = lastPlace;
    lastPlace->walkedAt = gap; // no second search of the map
}
