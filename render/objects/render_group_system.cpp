// A system group's full update: what the viewing empire sees there, who holds it, its colour, rings and icon, and
// the attack warning.
#include "app/app_state.h"
#include "render/objects/render_group.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <bit>
#include <cstdint>

#include "app/config_settings.h"
#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/system_lock.h"
#include "render/galaxy_view_link.h"
#include "render/nodes/billboard_node.h"
#include "render/objects/internal/taken_system_lock.h"
#include "render/objects/render_group_thread.h"
#include "render/objects/render_state.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/view/CSelectRing.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/solar_system.h"
#include "universe/system_stats.h"

using namespace irr;

namespace {

bool isValidEmpire(const empire* e) { return e && e->isValid(); }
bool showsIcon() { return configSettings.iInfoMode == 1 || configSettings.iInfoMode == 2; }

bool planeShown(bool hovered, const PresenceCounts& counts)
{
    switch (configSettings.iSystemPlaneMode) {
    case 1:
        return true;
    case 2:
        return hovered;
    case 3:
        return false;
    default:
        return hovered || counts.totalShips + counts.totalPlanets > 0;
    }
}

// Whether the unseen bit is already as `visible` asks: then setting it again would change nothing, and the walk
// spares the render lock's two turns per child.
bool sightApplied(const graphicsObject& child, bool visible)
{
    return ((child.hiddenBits() & hideUnseen) == 0) == visible;
}

// A planet seen once stays drawn, out of sight while unseen; anything else unseen is hidden.
void applySight(graphicsObject& child, bool visible)
{
    if (child.getObject()->getKind() != kindPlanet) {
        if (!sightApplied(child, visible))
            child.setHidden(visible, hideUnseen);
        return;
    }
    if (child.hiddenBits() != 0 && !sightApplied(child, visible))
        child.setHidden(visible, hideUnseen);
    child.setOutOfSight(!visible);
}

void count(const generic_object& inside, const empire* viewer, const empire* strongest, PresenceCounts& c,
           bool& ownedSeen)
{
    const int kind = inside.getKind();
    if (kind != kindPlanet && kind != kindHulled)
        return;
    const empire* owner = inside.getOwner();
    const bool planet = kind == kindPlanet;
    ++(planet ? c.totalPlanets : c.totalShips);
    if (isValidEmpire(owner))
        ownedSeen = true;
    if (owner == strongest)
        ++(planet ? c.dominantPlanets : c.dominantShips);
    else if (owner == viewer)
        ++(planet ? c.ownPlanets : c.ownShips);
    else if (planet && !isValidEmpire(owner))
        ++c.unclaimedPlanets;
}

// What the children walk depends on as far as the statistics tell it: who is present with what, whether the viewer
// sees the system, and the masks of who holds planets and arms there. A change makes the system's owed walk come
// first. Allocates nothing.
unsigned statisticsSignature(solarSystem& system, bool seen)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    StatsTable& table = *system.getStats();
    for (size_t i = 0; i < table.size(); ++i) {
        const Stats& entry = table.at(i);
        mix(reinterpret_cast<std::uintptr_t>(entry.emp));
        mix(std::uint64_t(unsigned(entry.planetCount)) << 32 | unsigned(entry.presenceCount));
        mix(std::uint64_t(std::bit_cast<std::uint32_t>(entry.militaryStrength)) << 32 |
            std::bit_cast<std::uint32_t>(entry.civilStrength));
    }
    mix(std::uint64_t(system.getPlanetMask()) << 32 | system.getMilitaryMask());
    mix(seen);
    return unsigned(h ^ (h >> 32));
}

std::atomic<unsigned long> fullUpdates{0};
std::atomic<unsigned long> statisticsUpdates{0};
std::atomic<unsigned long> lockSkipCount{0};

} // namespace

unsigned long systemGroupFullUpdates() { return fullUpdates.load(std::memory_order_relaxed); }
unsigned long systemGroupStatisticsUpdates() { return statisticsUpdates.load(std::memory_order_relaxed); }
unsigned long systemGroupLockSkips() { return lockSkipCount.load(std::memory_order_relaxed); }

// A processing thread ticks the system under its lock for a whole pass over the system's objects: the frame does not
// wait for that. The update is skipped (everything it would change stays due) and tried again next frame; only one
// skipped maxSystemLockSkips frames in a row waits, urgently, so that a system ticked back to back is not left
// behind for ever. True when the lock is held.
bool renderGroup::takeLockOrSkip(SystemLockable* system)
{
    if (tryLockSystem(system)) {
        lockSkips = 0;
        return true;
    }
    if (lockSkips < maxSystemLockSkips) {
        ++lockSkips;
        lockSkipCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    lockSystem(system, true);
    lockSkips = 0;
    return true;
}

void renderGroup::updateSystem(bool walk)
{
    auto* system = static_cast<solarSystem*>(object);
    if (!takeLockOrSkip(system))
        return;
    TakenSystemLock held(system);
    (walk ? fullUpdates : statisticsUpdates).fetch_add(1, std::memory_order_relaxed);
    if (!node) {
        updateObjectSounds();
        return;
    }
    const float distance = (cameraPosition() - node->getAbsolutePosition()).getLength() - object->radius;
    readSystem(distance, walk);
    updateObjectSounds();
    if (distance > 0)
        nextFullUpdate = renderGroupClockNow() + throttleDelay(distance, galaxyViewLink->updateFalloff()) + throttleJitter();
}

// A walk counts the children; an update of the statistics alone refreshes what they tell (presence, rings, the
// alert and the warning) and what the distance changes, over the counts of the last walk.
void renderGroup::readSystem(float distance, bool walk)
{
    auto* system = static_cast<solarSystem*>(object);
    setRadius(object->radius);
    SystemRenderStateAccess* rings = ringState();
    if (rings && planeDisc) {
        const bool grid = configSettings.bIntelIntegrated || configSettings.iInfoMode == 1 ||
                          configSettings.iInfoMode == 3;
        planeDisc->getMaterial(0).MaterialType = video::E_MATERIAL_TYPE(grid ? renderState.resources.planeGridType
                                                                              : renderState.resources.planeDiscType);
    }
    if (rings)
        rings->systemDistance = distance;
    empire* viewer = getActiveEmpire();
    // Without a viewing empire (no game is played from anyone's view) nothing is fogged.
    const bool seen = !viewer || system->isSystemVisibleTo(viewer) || viewer->seesAll();
    if (rings && seen) {
        rings->systemVisible = 1.f;
        resetEmpireRings(*rings);
    } else if (rings && rings->systemVisible > 0.5f) {
        lastIntel.store(float(currentGameTime()), std::memory_order_relaxed);
        rings->systemVisible = 0.f;
    }
    const PresenceAnalysis presence = analysePresence(*system->getStats(), viewer, seen ? rings : nullptr);
    if (rings)
        layoutEmpireRings(*rings);
    if (icon)
        if (CObjectRenderStateAccess* state = renderStateOf(icon))
            state->setFlag(CObjectRenderStateAccess::systemUnderAttack, presence.alert);
    const unsigned statistics = statisticsSignature(*system, seen);
    PresenceCounts counts;
    bool ownedSeen = false;
    const empire* dominant = presence.strongest;
    if (walk) {
        countChildren(viewer, seen, presence.strongest, counts, ownedSeen, reachInView());
        if (ownedSeen) {
            rememberedDominant = dominant;
            remembered = {counts.dominantPlanets, counts.dominantShips, counts.totalShips, counts.totalPlanets};
        } else {
            dominant = rememberedDominant;
            counts.dominantPlanets = remembered.dominantPlanets;
            counts.dominantShips = remembered.dominantShips;
            counts.totalShips = remembered.totalShips;
            counts.totalPlanets = remembered.totalPlanets;
        }
        walked = {dominant, counts, ownedSeen, statistics};
        everWalked = true;
        owesWalk = false;
        statisticsChanged = false;
    } else {
        if (everWalked) {
            dominant = walked.dominant;
            counts = walked.counts;
            ownedSeen = walked.ownedSeen;
        } else { // what a loaded save remembers
            dominant = rememberedDominant;
            counts.dominantPlanets = remembered.dominantPlanets;
            counts.dominantShips = remembered.dominantShips;
            counts.totalShips = remembered.totalShips;
            counts.totalPlanets = remembered.totalPlanets;
        }
        // The viewer's own planet here is owned and seen, whatever the last walk found.
        const unsigned own = viewer ? viewer->getMask() : 0u;
        ownedSeen = ownedSeen || (system->getPlanetMask() & own) != 0;
        if (!owesWalk) {
            owesWalk = true;
            owedSince = renderGroupClockNow();
        }
        statisticsChanged = statisticsChanged || !everWalked || statistics != walked.statistics;
    }
    if (presence.viewerScore >= presence.bestScore && presence.viewerScore > 0) {
        dominant = viewer;
        counts.dominantPlanets = counts.ownPlanets;
        counts.dominantShips = counts.ownShips;
    }
    showSystem(presence, counts, dominant, ownedSeen, distance);
    raiseAttackWarning(ownedSeen && presence.alert, viewer);
}

// Children from the last to the first: an update may take a child out of the list. Children are placed only while
// the system is in the view and the camera within their reach (what the last walk found); the walk measures the
// reach afresh.
void renderGroup::countChildren(const empire* viewer, bool seen, const empire* strongest, PresenceCounts& counts,
                                bool& ownedSeen, bool inView)
{
    ChildrenLock hold;
    const bool placing = inView && childrenInReach();
    float reach = 0;
    for (size_t i = children.size(); i-- > 0;) {
        if (i >= children.size())
            continue;
        graphicsObject* child = children[i];
        const generic_object* inside = child->getObject();
        applySight(*child, seen || inside->isVisibleTo(viewer, false));
        const bool left = placing ? child->update() : child->updateUnseen();
        if (left)
            continue;
        reach = std::max(reach, child->lastReach);
        if (child->hiddenBits() != 0 || child->isOutOfSight() || !inside->getOwner())
            continue;
        count(*inside, viewer, strongest, counts, ownedSeen);
    }
    childReach.store(reach, std::memory_order_relaxed);
    childrenUnseen.store(!placing, std::memory_order_relaxed);
}

// The children lie within twice the system's radius.
bool renderGroup::childrenInReach() const
{
    const float reach = childReach.load(std::memory_order_relaxed);
    return cameraPosition().getDistanceFrom(node->getAbsolutePosition()) - 2.f * radius < reach;
}

bool systemReachInView(const scene::SViewFrustum& frustum, const core::vector3df& centre, float radius,
                       const core::vector3df& camera)
{
    const float reach = 2.f * radius + 1000.f +
                        0.05f * std::max(1.f, configSettings.fDistantIconSize) * camera.getDistanceFrom(centre);
    for (int plane = scene::SViewFrustum::VF_LEFT_PLANE; plane <= scene::SViewFrustum::VF_TOP_PLANE; ++plane)
        if (frustum.planes[plane].getDistanceTo(centre) > reach)
            return false;
    return true;
}

// Without a camera (a test's scene, a galaxy not yet drawn) everything counts as in view.
bool renderGroup::reachInView() const
{
    const scene::ICameraSceneNode* camera = node->getSceneManager()->getActiveCamera();
    if (!camera)
        return true;
    return systemReachInView(*camera->getViewFrustum(), node->getAbsolutePosition(), radius,
                             camera->getAbsolutePosition());
}

void renderGroup::placeChildrenInView()
{
    if (!childrenUnseen.load(std::memory_order_relaxed) || !live || !childrenInReach() || !reachInView())
        return;
    MutexLock hold(appState.renderLock);
    for (graphicsObject* child : children)
        child->placeUnseen();
    childrenUnseen.store(false, std::memory_order_relaxed);
}

void renderGroup::showSystem(const PresenceAnalysis& presence, PresenceCounts counts, const empire* dominant,
                             bool ownedSeen, float distance)
{
    const bool hovered = isHovered();
    if (planeDisc)
        planeDisc->setVisible(planeShown(hovered, counts));
    const unsigned colour = systemColour(dominant, counts, ownedSeen, distance, radius);
    ringColour.store(colour, std::memory_order_relaxed);
    holder.store(isValidEmpire(dominant) && counts.dominantPlanets > 0 ? dominant : nullptr,
                 std::memory_order_relaxed);
    if (SystemRenderStateAccess* rings = ringState()) {
        rings->planeColour = planeColour(colour, distance, radius);
        rings->glowColour = presence.alert ? glowColour() : 0u;
    }
    if (!icon)
        return;
    if (distance <= 0) {
        icon->setVisible(false);
        return;
    }
    spinIcon(hovered);
    const bool visible = (counts.totalShips + counts.totalPlanets > 0 || hovered) && showsIcon();
    icon->setVisible(visible);
    icon->setColor(video::SColor(colour));
    if (visible) {
        const video::SMaterial* kind =
            findMaterial(iconMaterialName(counts.dominantPlanets, counts.totalPlanets, counts.dominantShips));
        icon->getMaterial(0) = *kind;
        icon->setBatchMaterial(kind);
    }
}

// Blockaded where the viewer holds planets, or an enemy with planets here blockaded: the blockade glow.
unsigned renderGroup::glowColour() const
{
    const auto* system = static_cast<const solarSystem*>(object);
    const empire* viewer = getActiveEmpire();
    const unsigned own = viewer ? viewer->getMask() : 0u;
    const unsigned enemies = viewer ? viewer->enemyMask.load(std::memory_order_relaxed) : 0u;
    const unsigned planets = system->getPlanetMask(), blockaded = system->getBlockadedMask();
    const bool blocked = (planets & blockaded & own) != 0 || (planets & blockaded & enemies) != 0;
    return blocked ? configSettings.cBlockGlowColor : configSettings.cAttackGlowColor;
}

// The viewer's planets here, and enemy warships among the system's military: the attack the warning is about.
void renderGroup::raiseAttackWarning(bool ownedSeenAndAlert, empire* viewer)
{
    const auto* system = static_cast<const solarSystem*>(object);
    const unsigned own = viewer ? viewer->getMask() : 0u;
    const unsigned enemies = viewer ? viewer->enemyMask.load(std::memory_order_relaxed) : 0u;
    const bool attacked =
        ownedSeenAndAlert && (system->getPlanetMask() & own) != 0 && (system->getMilitaryMask() & enemies) != 0;
    if (stepAttackWarning(warning, attacked, appState.gameStarted.load(std::memory_order_acquire)))
        queueAttackWarning(viewer, object);
}
