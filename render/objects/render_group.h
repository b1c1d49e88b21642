// Render groups: the graphics object of a solar system or of the galaxy, whose children are the graphics objects
// inside it; its culling node hides the whole system from the renderer when its box is out of view. A system's
// group also reads what the viewing empire sees there: who holds it, its colour and rings, its icon, and an
// attack warning; that reading is remembered and saved.
#pragma once
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "render/objects/graphics_object.h"
#include "render/objects/internal/attack_warning.h"
#include "render/objects/internal/pick_index.h"
#include "render/objects/internal/system_intel.h"

class SystemCullingNode;
class SystemLockable;
class SystemRenderStateAccess;
class SaveFileWriter;
class SaveFileReader;
class empire;
namespace irr::scene {
class CBillboardNode;
class CSelectRing;
struct SViewFrustum;
}

// The galaxy's group, whose update the frame calls; null while there is no galaxy. Guarded by the render lock.
renderGroup* viewedRenderGroup();

// The real-time clock of the throttle, in milliseconds (the device timer's real time by default). Tests replace it;
// null restores the default.
void setRenderGroupClock(unsigned (*clock)());
// The clock as the galaxy's update last read it: every group of one update compares with the same value.
unsigned renderGroupClockNow();

// How many systems whose children need not be placed (out of the view, or in it beyond their children's reach) may
// walk their children in one galaxy update, those owing a walk longest first; the others read only their statistics
// until their turn comes. Systems whose children are drawn walk outside this budget: near ones at their own pace,
// far ones within a budget of their own (setSystemFarWalkBudget). Answers the budget it replaces; tests and
// benchmarks set it.
unsigned setSystemWalkBudget(unsigned walks);
// How many systems whose children are drawn but that lie far from the camera may walk them in one galaxy update,
// those owing a walk longest first; the others keep their turn (their throttle stays run out) for the next. Their
// throttle alone would space their walks by real time, so that the slower the frame, the more of them it walks; a
// near system (see nearSystemDelay) walks whenever its throttle runs out, outside this budget. Answers the budget
// it replaces; tests and benchmarks set it.
unsigned setSystemFarWalkBudget(unsigned walks);
// A system is near while its throttle, at its distance from the camera, would wait at most this many milliseconds
// (about 3,900 units from its edge at the default "update_falloff"): what the player sees closely stays current
// every frame or two, however many systems there are.
constexpr unsigned nearSystemDelay = 50;

// How many systems wholly out of the view may read their statistics in one galaxy update, those due longest first;
// the others stay due for the next. A count, not a clock: a frame's cost follows what is in the view, not how long
// the last frame took. Systems in the view read theirs when their throttle runs out, as before. Answers the budget
// it replaces; tests and benchmarks set it.
unsigned setSystemStatisticsBudget(unsigned updates);

// A system's update tries the system's lock and, while a processing thread ticks the system, leaves it for the next
// frame rather than wait; after this many frames in a row skipped so, the next one waits for the lock (urgently,
// so the ticking thread hands it over after its current object).
constexpr unsigned maxSystemLockSkips = 4;

class renderGroup : public graphicsObject {
public:
    // Enters itself in renderGroupMap under `container`; a system's group makes its icon and plane disc. Under the
    // render lock.
    explicit renderGroup(generic_object* container);

    bool isRenderGroup() const override { return true; }
    // The record at the end of the system's save record (render/objects/internal/render_group_save.h).
    void saveRenderGroupState(SaveFileWriter& out) override;
    void loadRenderGroupState(SaveFileReader& in) override;
    // The galaxy's group: its systems (throttled), then, at its own full updates, what lies in deep space. A
    // system's group: between full updates only the hovered icon turns. Main thread (threaded, the walks and then
    // deep space on the render-group thread); takes the render lock only around the loops over children.
    bool update() override;
    void remove(bool silent) override;
    // A system's group moves its node under the hidden or the shown holder; the galaxy's group keeps its node where
    // it is. Under the render lock.
    void hideNode() override;
    void showNode() override;
    // The galaxy's group offers its children (those the segment passes near, through its pick index); a system's
    // group offers its children when the camera is near, else itself as a near miss.
    void pickRay(RayPickQuery& query) override;
    // A system's objects lie within twice its radius: see pickRay.
    void pickReach(float& fixed, float& scaled) const override;
    // The box, icon and plane disc follow the container's radius; the same radius again does nothing.
    void setRadius(float r);

    // The remembered intelligence (what the save keeps).
    PresenceCounts remembered;
    AttackWarningState warning;
    const empire* rememberedDominant = nullptr;
    std::atomic<unsigned> ringColour{0xFFFFFFFFu}; // scripts read it from other threads
    // The empire that holds planets here as the viewer last saw it, or null: the system's name takes its colour.
    // Written by the system's update (on either thread), read by the frame.
    std::atomic<const empire*> holder{nullptr};
    std::atomic<float> lastIntel{0.f};             // game seconds

    irr::scene::CBillboardNode* getIcon() const { return icon; }
    irr::scene::CSelectRing* getPlaneDisc() const { return planeDisc; }
    // The plane disc's render state (the rings), or null without shaders.
    SystemRenderStateAccess* ringState() const;
    // Milliseconds of the throttle clock after which the next full update runs.
    unsigned nextFullUpdate = 0;

    // Runs one group's update for the render-group thread.
    bool updateFromThread() { return update(); }
    // The galaxy's: the update of what lies in deep space that its update handed to the render-group thread.
    void updateDeepSpaceFromThread() { updateDeepSpace(deepSpaceFrom); }

    // Whether the system read only its statistics since it last walked its children: its counts may be behind.
    bool walkOwed() const { return owesWalk; }

    // A system's children are placed at its full updates only while what they draw may be in the view (see
    // systemReachInView); out of it they update without their nodes. Set while any was left behind so.
    std::atomic<bool> childrenUnseen{false};
    // The farthest camera distance at which any child drew something, as the children's last walk found it: a
    // system farther away than that (beyond twice its radius) leaves its children unplaced, in the view or not.
    std::atomic<float> childReach{std::numeric_limits<float>::infinity()};
    // Whether the camera is within the children's reach of the system.
    // As the scene is drawn (the culling node's animation, with the camera where the frame leaves it): a system
    // whose children were left behind and that has come into the view places them before any is drawn. Main
    // thread, under the render lock.
    void placeChildrenInView();
    bool childrenInReach() const;

private:
    ~renderGroup() override;
    void makeSystemNodes();
    bool updateGalaxy();
    // The systems' updates; with `deepSpace`, what lies in deep space after them (on the render-group thread when
    // it takes the walks).
    void updateSystems(unsigned count, bool deepSpace);
    void updateDeepSpace(unsigned systems);
    bool throttled();
    void spinHovered();
    void spinIcon(bool hovered);
    // What a system group does in this galaxy update (see updateSystems).
    enum class Step : uint8_t { unplanned, none, statistics, walk, farWalk, walkOrStatistics };
    Step planStep(unsigned now);
    Step drawnWalk() const;
    unsigned walkOwedFor(unsigned now) const;
    bool walkPriorTo(const renderGroup& other, unsigned now) const;
    void planStatistics(std::vector<renderGroup*>& offView, unsigned now);
    static void planFarWalks(std::vector<renderGroup*>& far, unsigned now);
    bool takeLockOrSkip(SystemLockable* system);
    void updateSystem(bool walk);
    void readSystem(float distance, bool walk);
    void countChildren(const empire* viewer, bool seen, const empire* strongest, PresenceCounts& counts,
                       bool& ownedSeen, bool inView);
    bool reachInView() const;
    void showSystem(const PresenceAnalysis& presence, PresenceCounts counts, const empire* dominant, bool ownedSeen,
                    float distance);
    unsigned glowColour() const;
    void raiseAttackWarning(bool ownedSeenAndAlert, empire* viewer);
    bool isHovered() const;
    void offerSystem(RayPickQuery& query, const irr::core::vector3df& centre);

    SystemCullingNode* culling;
    irr::scene::CBillboardNode* icon = nullptr; // one engine reference each
    irr::scene::CSelectRing* planeDisc = nullptr;
    float appliedRadius = -1.f;
    bool usesHolders = true; // system groups; the galaxy's node stays under the scene's root
    std::vector<renderGroup*> ownHalf; // the galaxy's: the systems this thread updates, rebuilt each update
    unsigned deepSpaceFrom = 0;        // the galaxy's: the index of its first child in deep space
    Step planned = Step::unplanned;    // set by the galaxy's update for the system's next update
    bool outOfView = false;            // what its planning found: the system's reach is wholly out of the view
    unsigned lockSkips = 0;            // frames in a row whose update found the system's lock busy and skipped
    // What the last walk of the children concluded, which an update of the statistics alone keeps showing: the
    // dominant empire and the counts (with the remembered ones in place when nothing owned was seen), whether
    // anything owned was seen, and the statistics it was read with.
    struct WalkResult {
        const empire* dominant = nullptr;
        PresenceCounts counts;
        bool ownedSeen = false;
        unsigned statistics = 0;
    };
    WalkResult walked;
    bool everWalked = false;
    bool owesWalk = false;          // an update read only the statistics since the last walk
    bool statisticsChanged = false; // and found them changed since the walk
    unsigned owedSince = 0;         // the throttle clock when the walk fell behind
    // The galaxy's: where its children stand for picking. Their nodes move only in its deep-space updates, and a
    // system's only when its radius changes; both make it stale.
    PickIndex pickIndex;
};

// Whether anything a system's children draw may lie in the camera's view: their reach (twice the radius, with room
// for a mesh, a fleet marker and the distant icons, which grow with the distance) is not wholly outside one of the
// frustum's four side planes. The near and far planes are left out: the frame sets them just before drawing.
bool systemReachInView(const irr::scene::SViewFrustum& frustum, const irr::core::vector3df& centre, float radius,
                       const irr::core::vector3df& camera);

// Full updates of system groups (those that walk the children) since the program started, on either thread, and
// updates that read only the statistics (benchmarks read them).
unsigned long systemGroupFullUpdates();
unsigned long systemGroupStatisticsUpdates();
// Updates (of systems or of deep space) left for a later frame because a processing thread held the lock.
unsigned long systemGroupLockSkips();
