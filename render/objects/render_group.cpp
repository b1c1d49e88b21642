// Render groups: membership, culling box, the throttle, and the galaxy's walk over its systems and deep space.
#include "render/objects/render_group.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "empire/empire_registry.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "render/render_state.h"
#include "render/galaxy_view_link.h"
#include "render/nodes/billboard_node.h"
#include "render/objects/internal/taken_system_lock.h"
#include "render/objects/render_group_thread.h"
#include "render/objects/render_state.h"
#include "render/objects/system_culling_node.h"
#include "render/resources/resource_registry.h"
#include "render/view/CSelectRing.h"
#include "universe/galaxy.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

using namespace irr;

namespace {
renderGroup* viewed = nullptr;

unsigned deviceClock() { return renderState.device.timer ? renderState.device.timer->getRealTime() : 0u; }
unsigned (*groupClock)() = deviceClock;

// The galaxy's update reads the clock once; every system group of that update compares with the same value.
std::atomic<unsigned> updateClock{0};
std::atomic<float> frameSeconds{0.f};
unsigned lastGalaxyUpdate = 0;
unsigned walkBudget = 16;
unsigned farWalkBudget = 8;
unsigned statisticsBudget = 16;
constexpr unsigned changedStatisticsHead = 1000; // milliseconds

constexpr float iconTurnSeconds = 14.f;
constexpr float fullTurn = 6.28318530718f;

// The two holders of system-group nodes, direct children of the scene's root, made with the scene's first group and
// kept until the scene is cleared: a node under the hidden one is never drawn. Found by name, so a new scene (a
// test's or the next device's) gets holders of its own.
scene::ISceneNode* groupHolder(scene::ISceneManager* scene, bool shown)
{
    const char* name = shown ? "shownGroupHolder" : "hiddenGroupHolder";
    scene::ISceneNode* root = scene->getRootSceneNode();
    for (scene::ISceneNode* child : root->getChildren())
        if (std::strcmp(child->getName(), name) == 0)
            return child;
    scene::ISceneNode* holder = scene->addEmptySceneNode(nullptr, -1);
    holder->setName(name);
    holder->setVisible(shown);
    return holder;
}

// A system's node waits under the hidden holder until the factory hangs it under the galaxy's node.
SystemCullingNode* newCullingNode(const generic_object* container)
{
    scene::ISceneManager* scene = renderState.device.sceneManager;
    groupHolder(scene, true);
    scene::ISceneNode* hidden = groupHolder(scene, false);
    return new SystemCullingNode(scene, container->getKind() == kindGalaxy ? nullptr : hidden);
}

// A system's children that its updates left behind out of the view are placed as the scene is drawn, once the
// camera sees the system: the animation comes before the culling and the drawing.
class ChildPlacer : public scene::ISceneNodeAnimator {
public:
    explicit ChildPlacer(renderGroup* group) : system(group) {}
    void animateNode(scene::ISceneNode*, u32) override { system->placeChildrenInView(); }
    scene::ISceneNodeAnimator* createClone(scene::ISceneNode*, scene::ISceneManager*) override { return nullptr; }

private:
    renderGroup* system;
};

bool isLater(unsigned now, unsigned due) { return int(now - due) > 0; }

bool showsIcon() { return configSettings.iInfoMode == 1 || configSettings.iInfoMode == 2; }

} // namespace

renderGroup* viewedRenderGroup() { return viewed; }

void setRenderGroupClock(unsigned (*clock)()) { groupClock = clock ? clock : deviceClock; }
unsigned renderGroupClockNow() { return updateClock.load(std::memory_order_relaxed); }

unsigned setSystemWalkBudget(unsigned walks) { return std::exchange(walkBudget, walks); }
unsigned setSystemFarWalkBudget(unsigned walks) { return std::exchange(farWalkBudget, walks); }
unsigned setSystemStatisticsBudget(unsigned updates) { return std::exchange(statisticsBudget, updates); }

bool renderGroup::isHovered() const
{
    const GalaxyViewLink& view = *galaxyViewLink;
    return view.hoveredGroup() == this || view.isHoveredObject(this);
}

renderGroup::renderGroup(generic_object* container)
    : graphicsObject(container, newCullingNode(container)), culling(static_cast<SystemCullingNode*>(node))
{
    node->drop(); // the creation reference: the scene root and this object hold their own
    // Due at once: the clock's milliseconds wrap, so a deadline is only ever read against the clock it came from.
    nextFullUpdate = groupClock() - 1;
    renderGroupMap()[container] = this;
    if (container->getKind() == kindGalaxy) {
        usesHolders = false;
        node->setAutomaticCulling(scene::EAC_OFF); // the galaxy is never out of view as a whole
        viewed = this;
    } else if (container->getKind() == kindSystem) {
        makeSystemNodes();
    }
    setRadius(container->radius);
}

renderGroup::~renderGroup()
{
    if (node)
        node->removeAnimators();
    if (icon)
        icon->drop();
    if (planeDisc)
        planeDisc->drop();
}

// The icon and the plane disc share the group's render state, which the plane shader reads.
void renderGroup::makeSystemNodes()
{
    scene::ISceneManager* scene = node->getSceneManager();
    auto* placer = new ChildPlacer(this);
    node->addAnimator(placer);
    placer->drop(); // the node keeps it; the group takes it off before it goes
    icon = scene::addBillboardNode(scene, node, core::dimension2df(1, 1), {}, -1, true);
    icon->grab();
    icon->getMaterial(0) = *findMaterial(L"emptyEmpty");
    icon->setBatchMaterial(findMaterial(L"emptyEmpty")); // a thousand systems: one call per icon kind
    icon->setVisible(false);
    icon->setColor(video::SColor(0x96BABABA));
    planeDisc = new scene::CSelectRing(node, radius, configSettings.cSystemPlaneColor);
    planeDisc->getMaterial(0) = *findMaterial(L"planeDisc");
    planeDisc->setVisible(false);
    if (CObjectRenderStateAccess* state = renderStateOf(node)) {
        icon->setUserSettings(state);
        planeDisc->setUserSettings(state);
    }
}

SystemRenderStateAccess* renderGroup::ringState() const
{
    return planeDisc ? dynamic_cast<SystemRenderStateAccess*>(planeDisc->getUserSettings()) : nullptr;
}

void renderGroup::setRadius(float r)
{
    if (r == appliedRadius)
        return;
    appliedRadius = r;
    radius = r;
    if (group)
        group->pickIndex.invalidate(); // the system's reach and place change
    culling->setRadius(1.25f * r / 1.65f);
    if (usesHolders)
        culling->setSystemRadius(r);
    if (object->getKind() != kindGalaxy) {
        node->setPosition(object->position);
        node->updateAbsolutePosition();
    }
    if (icon) {
        icon->setSize(core::dimension2df(2.5f * r, 2.5f * r));
        icon->updateAbsolutePosition();
    }
    if (planeDisc) {
        planeDisc->setSize(r, configSettings.cSystemPlaneColor);
        planeDisc->updateAbsolutePosition();
    }
}

void renderGroup::remove(bool silent)
{
    {
        MutexLock hold(appState.renderLock);
        auto& map = renderGroupMap();
        auto found = map.find(object);
        if (found != map.end() && found->second == this)
            map.erase(found);
        if (viewed == this)
            viewed = nullptr;
        node->removeAnimators();
        if (icon)
            icon->remove();
        if (planeDisc)
            planeDisc->remove();
    }
    graphicsObject::remove(silent);
}

void renderGroup::hideNode()
{
    if (usesHolders)
        node->setParent(groupHolder(node->getSceneManager(), false));
}

void renderGroup::showNode()
{
    if (usesHolders)
        node->setParent(groupHolder(node->getSceneManager(), true));
}

void renderGroup::spinIcon(bool hovered)
{
    if (!icon || !hovered)
        return;
    icon->setRotationAngle(icon->getRotationAngle() +
                           frameSeconds.load(std::memory_order_relaxed) / iconTurnSeconds * fullTurn);
}

// Between its updates a system group only keeps the hovered system's icon turning and its plane shown.
void renderGroup::spinHovered()
{
    if (!isHovered())
        return;
    if (icon) {
        icon->setVisible(showsIcon());
        spinIcon(true);
        icon->updateAbsolutePosition();
    }
    if (planeDisc)
        planeDisc->setVisible(configSettings.iSystemPlaneMode != 3);
}

bool renderGroup::throttled()
{
    if (isLater(updateClock.load(std::memory_order_relaxed), nextFullUpdate))
        return false;
    spinHovered();
    return true;
}

// A system whose children are drawn, or are to be drawn (its reach in the view and the camera within it), or were
// left placed by the last walk, walks them when its throttle runs out, and at once when an update of the statistics
// alone left its counts behind; a far one only when the far systems' budget lets it. Any other walks only when the
// budget lets it; until then its updates read the statistics. Notes whether the system is wholly out of the view
// (its statistics then wait for their own budget). Main thread, under the render lock.
renderGroup::Step renderGroup::planStep(unsigned now)
{
    outOfView = false;
    const bool due = isLater(now, nextFullUpdate);
    if (!due && !owesWalk)
        return Step::none;
    if (!node)
        return due ? Step::walk : Step::none;
    if (!childrenUnseen.load(std::memory_order_relaxed))
        return drawnWalk();
    const bool inView = reachInView();
    if (inView && childrenInReach())
        return drawnWalk();
    outOfView = !inView;
    return Step::walkOrStatistics;
}

// A walk of children that are drawn: at once when the system is near, or has never walked (a new galaxy, a loaded
// save: every system shows what it holds from the first frame), else within the far systems' budget.
renderGroup::Step renderGroup::drawnWalk() const
{
    if (!everWalked)
        return Step::walk;
    const float distance = (cameraPosition() - node->getAbsolutePosition()).getLength() - object->radius;
    if (distance <= 0 || throttleDelay(distance, galaxyViewLink->updateFalloff()) <= nearSystemDelay)
        return Step::walk;
    return Step::farWalk;
}

// Milliseconds since the walk became owed: since the throttle ran out, or since an update of the statistics alone
// left the counts behind, whichever came first.
unsigned renderGroup::walkOwedFor(unsigned now) const
{
    const unsigned sinceDue = isLater(now, nextFullUpdate) ? now - nextFullUpdate : 0u;
    return owesWalk ? std::max(sinceDue, now - owedSince) : sinceDue;
}

// The walk owed longest first, where changed statistics count as owed a second longer (so that no system waits for
// ever behind others whose statistics keep changing); one that never walked comes first, one that owes none yet (due
// now) last.
bool renderGroup::walkPriorTo(const renderGroup& other, unsigned now) const
{
    if (everWalked != other.everWalked)
        return !everWalked;
    const auto wait = [now](const renderGroup& g) {
        if (!g.owesWalk)
            return 0ull;
        return (unsigned long long)(now - g.owedSince) + (g.statisticsChanged ? changedStatisticsHead : 0u) + 1u;
    };
    return wait(*this) > wait(other);
}

bool renderGroup::update()
{
    if (!object->isValid()) {
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    if (group && object->getParent() != group->getObject()) {
        MutexLock hold(appState.renderLock);
        followContainer();
        return true;
    }
    if (object->getKind() == kindGalaxy)
        return updateGalaxy();
    Step step = planned;
    planned = Step::unplanned;
    if (step == Step::unplanned) // not planned by the galaxy's update: every run-out throttle walks
        step = throttled() ? Step::none : Step::walk;
    else if (step == Step::none)
        spinHovered();
    if (step == Step::none)
        return false;
    updateSystem(step == Step::walk);
    return false;
}

bool renderGroup::updateGalaxy()
{
    const unsigned now = groupClock();
    frameSeconds.store(float(now - lastGalaxyUpdate) / 1000.f, std::memory_order_relaxed);
    lastGalaxyUpdate = now;
    updateClock.store(now, std::memory_order_relaxed);
    setRadius(1e12f);
    const unsigned systems = static_cast<objGalaxy*>(object)->getSystemCount();
    // Every frame the systems whose throttle has run out update, split between the threads when threaded: between
    // the galaxy's own full updates (which a crowd in deep space spaces out) as well, or a large galaxy would update
    // nearly all of its systems on this thread alone.
    const bool deepSpace = isLater(now, nextFullUpdate);
    updateSystems(systems, deepSpace);
    if (!deepSpace)
        return false;
    pickIndex.invalidate(); // deep space has moved
    deliverAttackWarnings();
    return false;
}

// The system groups are the galaxy's first children. Their list is taken afresh under the render lock for each
// update, so systems added since, or a new galaxy, are never missed and no stale pointer is kept. Each system's step
// is planned here: the walks of systems whose children are not drawn, and those of far systems whose children are,
// go within their budgets to those that owe one longest. Threaded, the render-group thread takes the walks.
void renderGroup::updateSystems(unsigned count, bool deepSpace)
{
    static std::vector<renderGroup*> threadHalf, waiting, offView, far;
    const unsigned systems = count;
    const bool threaded = configSettings.bThreadedGraphics && !configSettings.bSingleThreaded && !foundationState.singleThreaded;
    const unsigned now = updateClock.load(std::memory_order_relaxed);
    {
        MutexLock hold(appState.renderLock);
        count = unsigned(std::min<size_t>(count, children.size()));
        threadHalf.clear();
        ownHalf.clear();
        waiting.clear();
        far.clear();
        for (unsigned i = 0; i < count; ++i) {
            if (!children[i]->isRenderGroup())
                break;
            auto* system = static_cast<renderGroup*>(children[i]);
            system->planned = system->planStep(now);
            if (system->planned == Step::walkOrStatistics)
                waiting.push_back(system);
            else if (system->planned == Step::farWalk)
                far.push_back(system);
            ownHalf.push_back(system);
        }
        const auto prior = [now](const renderGroup* a, const renderGroup* b) { return a->walkPriorTo(*b, now); };
        if (waiting.size() > walkBudget)
            std::nth_element(waiting.begin(), waiting.begin() + walkBudget, waiting.end(), prior);
        offView.clear();
        for (size_t i = 0; i < waiting.size(); ++i) {
            renderGroup& system = *waiting[i];
            if (i < walkBudget)
                system.planned = Step::walk;
            else if (!isLater(now, system.nextFullUpdate))
                system.planned = Step::none;
            else if (system.outOfView)
                offView.push_back(&system);
            else
                system.planned = Step::statistics;
        }
        planStatistics(offView, now);
        planFarWalks(far, now);
        if (threaded) {
            // The walks to the render-group thread: their loops over the children take the render lock, so walks on
            // both threads would only take turns on it. The updates of the statistics alone (no render lock) and the
            // looks at the throttle run on this thread beside them.
            size_t kept = 0;
            for (renderGroup* system : ownHalf) {
                if (system->planned == Step::walk)
                    threadHalf.push_back(system);
                else
                    ownHalf[kept++] = system;
            }
            ownHalf.resize(kept);
        }
    }
    if (threaded) {
        // Deep space after the walks, on the render-group thread as well: its loop holds the render lock as a walk
        // does, and this thread has the systems' statistics to read meanwhile.
        deepSpaceFrom = systems;
        updateGroupsBesideThread(threadHalf, ownHalf, deepSpace ? this : nullptr);
        return;
    }
    for (renderGroup* system : ownHalf)
        system->update();
    if (deepSpace)
        updateDeepSpace(systems);
}

// Systems out of the view whose throttle has run out read their statistics within the budget, those due longest
// first; the others keep their turn (still due) for the next update, so each comes round in a bounded number of
// frames. Main thread, under the render lock.
void renderGroup::planStatistics(std::vector<renderGroup*>& offView, unsigned now)
{
    const auto overdue = [now](const renderGroup* g) { return now - g->nextFullUpdate; };
    if (offView.size() > statisticsBudget)
        std::nth_element(offView.begin(), offView.begin() + statisticsBudget, offView.end(),
                         [&](const renderGroup* a, const renderGroup* b) { return overdue(a) > overdue(b); });
    for (size_t i = 0; i < offView.size(); ++i)
        offView[i]->planned = i < statisticsBudget ? Step::statistics : Step::none;
}

// Far systems whose children are drawn walk within their budget, those owing a walk longest first; the others do
// nothing this time and stay due, so that a system waits for at most as many frames as there are far systems over
// the budget. Main thread, under the render lock.
void renderGroup::planFarWalks(std::vector<renderGroup*>& far, unsigned now)
{
    if (far.size() > farWalkBudget)
        std::nth_element(far.begin(), far.begin() + farWalkBudget, far.end(),
                         [now](const renderGroup* a, const renderGroup* b) {
                             return a->walkOwedFor(now) > b->walkOwedFor(now);
                         });
    for (size_t i = 0; i < far.size(); ++i)
        far[i]->planned = i < farWalkBudget ? Step::walk : Step::none;
}

// Objects in deep space: those all see or the player owns are shown; a crowd delays the next full update.
void renderGroup::updateDeepSpace(unsigned systems)
{
    if (children.size() <= systems)
        return;
    // The galaxy's worker ticks it under this lock: a busy galaxy leaves deep space due for the next frame.
    SystemLockable* galaxy = static_cast<objGalaxy*>(object);
    if (!takeLockOrSkip(galaxy))
        return;
    TakenSystemLock galaxyLock(galaxy);
    ChildrenLock hold;
    const empire* player = getPlayerEmpire();
    unsigned count = 0;
    for (size_t i = systems; i < children.size();) {
        graphicsObject* child = children[i];
        ++count;
        const generic_object* inside = child->getObject();
        if ((child->hiddenBits() & hideUnseen) != 0 &&
            (inside->getFlag(objGlobalVisibility) || (player && inside->getOwner() == player)))
            child->setHidden(true, hideUnseen);
        if (!child->update())
            ++i;
    }
    if (count > 106)
        nextFullUpdate = updateClock.load(std::memory_order_relaxed) + deepSpaceDelay(count);
}

void renderGroup::pickRay(RayPickQuery& query)
{
    if (hideMask != 0)
        return;
    if (object->getKind() == kindGalaxy) {
        pickIndex.offer(*this, query);
        return;
    }
    const core::vector3df c = node->getAbsolutePosition();
    if (cameraPosition().getDistanceFrom(object->getPosition()) >= 85000.f) {
        offerSystem(query, c);
        return;
    }
    // A system's objects lie within twice its radius (one that leaves goes to deep space): a ray that passes the
    // system farther than that, plus a child's radius and the near-miss tolerance there, picks none of them.
    // Without this cut every hover walks every object of the galaxy.
    float fixed = 0, scaled = 0;
    pickReach(fixed, scaled);
    const core::vector3df q = closestPointOnSegment(c, core::line3df(query.start, query.end));
    const float reach = fixed + ((q - query.start).getLength() + scaled) * query.tolerance;
    if ((c - q).getLengthSQ() > reach * reach)
        return;
    for (graphicsObject* child : children)
        child->pickRay(query);
}

// Seen from far away the system itself is offered within radius + the tolerance; near, its objects within the
// cut above, which is the wider.
void renderGroup::pickReach(float& fixed, float& scaled) const
{
    if (object->getKind() == kindGalaxy) {
        graphicsObject::pickReach(fixed, scaled);
        return;
    }
    fixed = 3.f * radius;
    scaled = 2.f * radius;
}

// Seen from far away a system is picked as a whole: a near miss weighed by how close the ray passes its centre.
void renderGroup::offerSystem(RayPickQuery& query, const core::vector3df& c)
{
    const core::vector3df s = query.start, e = query.end;
    const float dist = (c - s).getLength();
    if (dist - (radius + 300.f) > query.bestDistance)
        return;
    if (dist > radius && (e - s).dotProduct(c - s) <= 0)
        return; // the system lies behind the start
    const core::vector3df q = closestPointOnSegment(c, core::line3df(s, e));
    const float tol = (q - s).getLength() * query.tolerance;
    const float d = (c - q).getLength();
    if (d > radius + tol)
        return;
    offerNearMiss(query, this, d / tol + 0.2f, dist);
}
