// Graphics objects over real universe objects on the null driver: their lifecycle, render-group membership, the
// draw distance and picking.
#include <gtest/gtest.h>

#include <random>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/main_thread_queue.h"
#include "app/session_state.h"
#include "render/nodes/internal/beam_node.h"
#include "render/nodes/billboard_node.h"
#include "render/object_sounds.h"
#include "render/objects/internal/comet_tail.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/internal/lod_manager.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/objects/internal/star_node.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "tests/empire/empire_fixture.h"
#include "tests/render/graphics_objects_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"

using namespace irr;

namespace {

using qvtest::GraphicsObjects;

// Radius 0.05 draws within 0.05 x sqrt(7,000,000), about 132.29 units; the comparison is strict.
TEST_F(GraphicsObjects, DrawDistanceIsAboutTwoThousandSixHundredRadii)
{
    const struct {
        float distance;
        bool shown;
    } cases[] = {{10.f, true}, {132.2f, true}, {132.4f, false}, {500.f, false}};
    for (const auto& c : cases) {
        generic_object* object = addMesh(systems[0], {c.distance, 0, 0}, 0.05f);
        frame();
        EXPECT_EQ(meshOf(object).getNode()->isVisible(), c.shown) << c.distance;
        object->kill(true);
        frame();
    }
}

// A dead object's graphics leave the scene at the next frame; a second remove does nothing.
TEST_F(GraphicsObjects, ADeadObjectsGraphicsGoAtTheNextFrame)
{
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    graphicsObject* g = sceneGraphics(object->getGraphics());
    g->grab(); // the test's own look at it
    renderGroup* group = groupOf(systems[0]);
    ASSERT_EQ(std::count(group->children.begin(), group->children.end(), g), 1);
    object->kill(false);
    frame();
    EXPECT_FALSE(g->isLive());
    EXPECT_EQ(std::count(group->children.begin(), group->children.end(), g), 0);
    EXPECT_EQ(g->referenceCount(), 1) << "only the test's reference is left";
    g->remove(false);
    EXPECT_EQ(g->referenceCount(), 1) << "a second remove drops nothing";
    releaseGraphicsObject(g);
}

// With -debuginfo the last release names the object; without it nothing is written.
TEST_F(GraphicsObjects, TheLastReleaseIsLoggedOnlyWithDebugInfo)
{
    for (bool debug : {false, true}) {
        appState.debugInfo.store(debug);
        generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
        object->name = L"Probe";
        qvtest::LogCapture log;
        object->kill(true);
        frame();
        EXPECT_EQ(log.text().find("Deleting graphics object for 'Probe'") != std::string::npos, debug) << log.text();
    }
    appState.debugInfo.store(false);
}

// Docking hides the node; the undocked object rejoins a group through the queue, applied by the frame.
TEST_F(GraphicsObjects, DockedObjectsHideAndRejoinAGroupThroughTheQueue)
{
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    gfxMesh& mesh = meshOf(object);
    mesh.setVisible(false);
    frame();
    EXPECT_FALSE(mesh.getNode()->isVisible());
    EXPECT_EQ(mesh.hiddenBits(), hideDocked);

    mesh.attachToGroup(groupOf(systems[1]));
    EXPECT_EQ(mesh.group, groupOf(systems[0])) << "nothing moves before the frame applies the queue";
    applyGroupMoves();
    EXPECT_EQ(mesh.group, groupOf(systems[1]));
    EXPECT_EQ(mesh.getNode()->getParent(), groupOf(systems[1])->getNode());
    EXPECT_EQ(std::count(groupOf(systems[0])->children.begin(), groupOf(systems[0])->children.end(), &mesh), 0);
    mesh.setVisible(true);
    EXPECT_EQ(mesh.hiddenBits(), 0);

    // Moving into its own group keeps one entry, now at the end.
    generic_object* other = addMesh(systems[0], {6, 0, 0}, 1.f);
    setRenderGroup(&meshOf(other), groupOf(systems[1]));
    setRenderGroup(&mesh, groupOf(systems[1]));
    auto& children = groupOf(systems[1])->children;
    EXPECT_EQ(std::count(children.begin(), children.end(), &mesh), 1);
    EXPECT_EQ(children.back(), &mesh);
}

// Direct hits beat near misses, and among direct hits the one nearest the ray's start wins.
TEST_F(GraphicsObjects, PickingPrefersDirectHitsThenTheNearest)
{
    generic_object* nearMiss = addMesh(systems[0], {20, 1.5f, 0}, 1.f);
    generic_object* farHit = addMesh(systems[0], {60, 0.5f, 0}, 1.f);
    generic_object* nearerHit = addMesh(systems[0], {40, -0.5f, 0}, 1.f);
    frame();
    RayPickQuery query;
    query.start = {-50, 0, 0};
    query.end = {500, 0, 0};
    viewedRenderGroup()->pickRay(query);
    EXPECT_EQ(query.best, nearerHit->getGraphics());
    EXPECT_TRUE(query.directHit);
    (void)nearMiss;
    (void)farHit;

    RayPickQuery missOnly;
    missOnly.start = {-50, 1.5f, 1.5f};
    missOnly.end = {500, 1.5f, 1.5f};
    viewedRenderGroup()->pickRay(missOnly);
    EXPECT_FALSE(missOnly.directHit);
    EXPECT_EQ(missOnly.best, nearMiss->getGraphics()) << "the nearest near miss within the tolerance";
}

// A system's group is passed over when the ray misses it by far: the pick still finds what a walk over every
// object finds, for seeded random rays through and past the systems.
TEST_F(GraphicsObjects, PickingSkipsFarSystemsButFindsWhatAFullWalkFinds)
{
    std::mt19937 random(46);
    std::uniform_real_distribution<float> within(-90.f, 90.f);
    for (solarSystem* system : systems)
        for (int i = 0; i < 30; ++i)
            addMesh(system, system->position + core::vector3df(within(random), within(random) * 0.1f, within(random)),
                    1.f + float(i % 3));
    frame();
    std::uniform_real_distribution<float> anywhere(-3000.f, 3000.f);
    int hits = 0;
    for (int n = 0; n < 400; ++n) {
        RayPickQuery pruned;
        pruned.start = {anywhere(random), 2000.f, anywhere(random)};
        pruned.end = {anywhere(random), -2000.f, anywhere(random)};
        RayPickQuery full = pruned;
        viewedRenderGroup()->pickRay(pruned);
        for (graphicsObject* group : viewedRenderGroup()->children)
            for (graphicsObject* child : group->isRenderGroup() ? group->children : std::vector<graphicsObject*>{group})
                child->pickRay(full);
        EXPECT_EQ(pruned.best, full.best) << n;
        hits += full.best != nullptr;
    }
    EXPECT_GT(hits, 0) << "some rays met objects";
}

TEST(Geometry, RaySphereAndSegmentPoints)
{
    float distance = 0;
    EXPECT_TRUE(raySphereDistance({0, 0, 0}, {10, 0, 0}, {5, 0, 0}, 1.f, distance));
    EXPECT_FLOAT_EQ(distance, 4.f);
    EXPECT_TRUE(raySphereDistance({0, 0, 0}, {10, 0, 0}, {-5, 0, 0}, 1.f, distance)) << "behind the start counts";
    EXPECT_FLOAT_EQ(distance, -6.f);
    EXPECT_FALSE(raySphereDistance({0, 0, 0}, {10, 0, 0}, {5, 2, 0}, 1.f, distance));
    const core::line3df segment({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(closestPointOnSegment({-3, 4, 0}, segment), core::vector3df(0, 0, 0));
    EXPECT_EQ(closestPointOnSegment({13, 4, 0}, segment), core::vector3df(10, 0, 0));
    EXPECT_EQ(closestPointOnSegment({4, 4, 0}, segment), core::vector3df(4, 0, 0));
}

// Icons in the owner's colour, or by relation: own green, allied blue, at war red, others yellow; white unowned.
TEST_F(GraphicsObjects, IconsTakeTheOwnersColourOrTheViewersRelation)
{
    qvtest::GameEmpires empires;
    empire* viewer = empires.add(1, L"Viewer", true);
    empire* ally = empires.add(2, L"Ally");
    empire* enemy = empires.add(3, L"Enemy");
    empire* other = empires.add(4, L"Other");
    ASSERT_TRUE(viewer && ally && enemy && other);
    other->color = 0xFF123456;
    viewer->setAllied(ally, true);
    viewer->setEnemy(enemy, true);
    const struct {
        const empire* owner;
        bool byRelation;
        unsigned colour;
    } cases[] = {
        {nullptr, true, 0xFFFFFFFF}, {viewer, true, 0xFF00FF00}, {ally, true, 0xFF0000FF},
        {enemy, true, 0xFFFF0000},   {other, true, 0xFFFFFF00}, {other, false, 0xFF123456},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ownerIconColour(c.owner, viewer, c.byRelation), c.colour) << std::hex << c.colour;
}

// An owned mesh shows its icon in the owner's colour; out of sight the icon keeps that colour at half opacity and
// the node keeps its last place; an unowned one hides the icon.
TEST_F(GraphicsObjects, TheIconFollowsTheOwnerAndDimsOutOfSight)
{
    qvtest::GameEmpires empires;
    empire* owner = empires.add(1, L"Owner", true);
    owner->color = 0xFF2040C0;
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    gfxMesh& mesh = meshOf(object);
    mesh.addIconBillboard(L"flagIcon");
    mesh.addIconBillboard(L"flagIcon");
    ASSERT_NE(mesh.getIcon(), nullptr);
    EXPECT_EQ(mesh.getNode()->getChildren().size(), 1u) << "a second icon is never added";
    frame();
    EXPECT_FALSE(mesh.getIcon()->isVisible()) << "no owner, no icon";

    object->setOwner(owner);
    frame();
    video::SColor top, bottom;
    mesh.getIcon()->getColor(top, bottom);
    EXPECT_TRUE(mesh.getIcon()->isVisible());
    EXPECT_EQ(top.color, 0xFF2040C0u);

    mesh.setOutOfSight(true);
    object->position = {50, 0, 0};
    setGameTime(1);
    frame();
    mesh.getIcon()->getColor(top, bottom);
    EXPECT_EQ(top.color, 0x802040C0u);
    EXPECT_TRUE(mesh.getNode()->getPosition().equals({5, 0, 0})) << "out of sight keeps the last place";
    object->setOwner(nullptr);
}

// Seen from anywhere near, the owner's flag stands beside the planet, clear of the disc it covers (a near camera sees
// that disc wider than the radius), and not far from it; also when the camera looks along the planet's own diagonal,
// where a flag fixed in the planet's model space would hide in front of it.
TEST_F(GraphicsObjects, TheFlagStandsClearOfThePlanetWhereverTheCameraIs)
{
    qvtest::GameEmpires empires;
    empire* owner = empires.add(1, L"Owner", true);
    const float r = 10.f;
    const core::vector3df centre(5, 0, 0);
    generic_object* object = addMesh(systems[0], centre, r);
    gfxMesh& mesh = meshOf(object);
    mesh.getNode()->setScale({r, r, r}); // as planets are drawn: a unit sphere scaled to the radius
    mesh.addIconBillboard(L"flagIcon");
    object->setOwner(owner);
    const struct {
        const char* name;
        core::vector3df eye; // from the centre
    } cases[] = {
        {"along the diagonal", core::vector3df(1, 1, 1).normalize() * 30.f},
        {"very near on the diagonal", core::vector3df(1, 1, 1).normalize() * 14.f},
        {"from the side", {40, 0, 0}},
        {"from behind", {0, 0, -25}},
        {"straight down", {0, 50, 0}},
        {"almost straight up", {0.5f, -30, 0.5f}},
        {"low and near", {12, 3, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const core::vector3df eye = systems[0]->position + centre + c.eye;
        renderState.orbitCamera.position = eye;
        frame();
        scene::CBillboardNode* icon = mesh.getIcon();
        ASSERT_TRUE(icon->isVisible());
        const core::vector3df flag = icon->getAbsolutePosition();
        const core::vector3df toCentre = systems[0]->position + centre - eye;
        const core::vector3df toFlag = flag - eye;
        // Angles as the camera sees them: between the centre and the flag, the disc's, the flag's own half height.
        const double apart = std::acos(std::clamp(double(toCentre.dotProduct(toFlag)) /
                                                      (toCentre.getLength() * toFlag.getLength()), -1.0, 1.0));
        const double disc = std::asin(r / toCentre.getLength());
        const double half = std::atan(0.5 * icon->getSize().Height / toFlag.getLength());
        EXPECT_GT(apart - half, disc) << "the flag overlaps the planet";
        EXPECT_LT(flag.getDistanceFrom(systems[0]->position + centre), 4 * r) << "the flag strays from its planet";
        EXPECT_GT(toFlag.getLength(), 0.1f * toCentre.getLength()) << "the flag is in front of the camera";
    }
    object->setOwner(nullptr);
}

// Between simulation ticks a moving object is drawn where its published motion extrapolates it for the object's age.
TEST_F(GraphicsObjects, MoversPlaceTheNodeAheadOfTheLastTick)
{
    auto* object = new qvtest::CountingObject(std::make_unique<qvtest::DriftMover>());
    object->position = {10, 0, 0};
    object->velocity = {4, 0, 0};
    object->time = 0;
    object->setParent(systems[0]);
    gfxMesh* mesh = gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
    object->setGraphics(mesh);
    setGameTime(0.5);
    frame();
    EXPECT_TRUE(mesh->getNode()->getPosition().equals({12, 0, 0})) << mesh->getNode()->getPosition().X;

    // A tick half done on its processing thread: the fields have changed, the copy for the frame has not. The frame
    // reads only the copy; the tick's end publishes the rest.
    object->position = {500, 0, 0};
    object->velocity = {0, 0, 0};
    setGameTime(0.75);
    frame();
    EXPECT_TRUE(mesh->getNode()->getPosition().equals({13, 0, 0})) << mesh->getNode()->getPosition().X;
    object->time = 0.75;
    object->publishMotion();
    setGameTime(1);
    frame();
    EXPECT_TRUE(mesh->getNode()->getPosition().equals({500, 0, 0})) << mesh->getNode()->getPosition().X;
}

// A free-flying mesh turns toward its published facing by the game time that passes, however many frames draw
// it: the frames between two publications must not each count again the time since the last one.
TEST_F(GraphicsObjects, TheShownFacingTurnsByGameTimeWhateverTheFramesBetween)
{
    class SmoothTurns : public qvtest::DriftMover {
    public:
        ShownMotion::Turn shownTurn(float& spinRate) const override
        {
            spinRate = 0;
            return ShownMotion::Turn::smooth;
        }
    };
    const auto addTurning = [&] {
        auto* object = new qvtest::CountingObject(std::make_unique<SmoothTurns>());
        object->rotation = {0, 90, 0};
        object->time = 0;
        object->setParent(systems[0]);
        object->publishMotion();
        object->setGraphics(gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh()));
        return object;
    };
    generic_object* drawnOften = addTurning();
    for (double t : {0.1, 0.2}) {
        setGameTime(t);
        frame();
    }
    generic_object* drawnOnce = addTurning(); // its facing starts at the publication's clock too
    setGameTime(0.3);
    frame();
    const float often = meshOf(drawnOften).getNode()->getRotation().Y;
    const float once = meshOf(drawnOnce).getNode()->getRotation().Y;
    EXPECT_GT(often, 1.f) << "it turns toward the published facing";
    EXPECT_LT(often, 90.f);
    // Three small steps of the way turn a little less than one step of their whole time.
    EXPECT_LE(often, once + 1e-3f) << "drawn three times it turned " << often << " degrees, once " << once;
}

// A box-tested mesh reports the distance to its centre whichever face the ray meets; a ray beside the box misses.
TEST_F(GraphicsObjects, BoxTestedMeshesAnswerTheDistanceToTheirCentre)
{
    generic_object* object = addMesh(systems[0], {20, 0, 0}, 1.f);
    gfxMesh& mesh = meshOf(object);
    frame();
    ASSERT_TRUE(mesh.boxTest);
    float distance = 0;
    EXPECT_TRUE(mesh.intersectRay(core::line3df({0, 0.5f, 0}, {40, 0.5f, 0}), distance));
    EXPECT_NEAR(distance, std::sqrt(20.f * 20.f + 0.25f), 1e-3f) << "to the centre, not to the face";
    EXPECT_FALSE(mesh.intersectRay(core::line3df({0, 5, 0}, {40, 5, 0}), distance));
    const core::vector3df entry = mesh.getSurfacePoint({0, 0, 0});
    EXPECT_LT(entry.X, 20.f);
    EXPECT_NEAR(entry.Y, 0.f, 1e-5f);
    EXPECT_TRUE(mesh.getSurfacePoint({20, 0, 0}).equals({20, 0, 0})) << "a target inside gets the centre";
}

// Four sphere levels, nearest first: the star swaps to coarser spheres (and the static material) as it recedes, and
// shows its corona near, its distant icon far, both just past the switch, and its light only very near.
TEST_F(GraphicsObjects, StarsSwapDetailAndBillboardsByRelativeDistance)
{
    auto* star = new qvtest::CountingObject();
    star->radius = 2.f;
    star->setParent(systems[0]);
    graphicsLink->createStarGraphics(star, 0xFFFFCC00, 1.f);
    auto* node = static_cast<starNode*>(star->getGraphics());
    ASSERT_NE(node, nullptr);
    renderState.orbitCamera.screenScale = 1000.f;
    const struct {
        float q;
        const wchar_t* sphere;
        bool mesh, corona, distant, light;
    } cases[] = {
        {0.005f, L"sphereHi", true, true, false, true},   {0.05f, L"sphereMd", true, true, false, true},
        {0.5f, L"sphereLo", true, true, false, false},    {0.97f, L"sphereLo", true, false, true, false},
        {1.5f, L"sphereLo", false, false, true, false},
    };
    for (const auto& c : cases) {
        renderState.orbitCamera.position = {c.q * 1000.f * 2.f, 0, 0};
        frame();
        frame(); // the detail level follows the distance measured at the previous update
        EXPECT_NEAR(node->relativeDistance, c.q, 1e-4f);
        EXPECT_EQ(node->getMesh(), findModel(c.sphere)->getMesh()->getMesh(0)) << c.q;
        EXPECT_EQ(node->getNode()->isVisible(), c.mesh) << c.q;
        EXPECT_EQ(node->getCorona()->isVisible(), c.corona) << c.q;
        EXPECT_EQ(node->getDistantIcon()->isVisible(), c.distant) << c.q;
        EXPECT_EQ(node->getLight()->isVisible(), c.light) << c.q;
    }
    EXPECT_TRUE(node->getCorona()->isDrawnWithEffects());

    auto* farStar = new qvtest::CountingObject(); // in a system away from the galaxy's centre
    farStar->setParent(systems[1]);
    farStar->position = {3, 0, 0}; // in the system
    graphicsLink->createStarGraphics(farStar, 0xFFFFFFFF, 1.f);
    frame();
    EXPECT_TRUE(static_cast<starNode*>(farStar->getGraphics())->getLight()->getAbsolutePosition().equals({1003, 0, 0}))
        << "the light shines from the star, not from twice the system's offset";
}

// Detail distances: the first scaled by the near factor, later ones by the far factor and kept increasing; a fifth
// level is refused with a warning.
TEST_F(GraphicsObjects, DetailLevelsKeepFourIncreasingDistances)
{
    const float nearBefore = configSettings.fNearLODFactor, farBefore = configSettings.fFarLODFactor;
    configSettings.fNearLODFactor = 2.f;
    configSettings.fFarLODFactor = 0.f; // read as 1
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    lod_manager levels(&meshOf(object));
    levels.addLOD(nullptr, nullptr, 0.1f);
    levels.addLOD(nullptr, nullptr, 0.15f);
    levels.addLOD(nullptr, nullptr, 0.1f);
    levels.addLOD(nullptr, nullptr, 1.f);
    qvtest::LogCapture log;
    levels.addLOD(nullptr, nullptr, 2.f);
    EXPECT_NE(log.text().find("WARNING: Exceeded maximum of 4 LODs"), std::string::npos) << log.text();
    ASSERT_EQ(levels.levelCount(), 4);
    EXPECT_FLOAT_EQ(levels.levelDistance(0), 0.2f);
    EXPECT_FLOAT_EQ(levels.levelDistance(1), 0.2001f) << "never at or below the one before";
    EXPECT_FLOAT_EQ(levels.levelDistance(2), 0.2002f);
    EXPECT_FLOAT_EQ(levels.levelDistance(3), 1.f);
    EXPECT_EQ(levels.levelFor(0.2f), 0) << "comparisons are strict";
    EXPECT_EQ(levels.levelFor(0.20005f), 1);
    EXPECT_EQ(levels.levelFor(5.f), 3);
    configSettings.fNearLODFactor = nearBefore;
    configSettings.fFarLODFactor = farBefore;
}

// The sun tail shows within about 298 units of the star, longer nearer; the motion tail points back along the way
// travelled, and its first frame is no streak from the system's centre.
TEST_F(GraphicsObjects, CometTailsPointFromTheStarAndAgainstTheMotion)
{
    auto* comet = new qvtest::CountingObject();
    comet->radius = 0.5f;
    comet->position = {200, 0, 0};
    comet->setParent(systems[0]);
    graphicsLink->createOddityGraphics(comet, true);
    scene::ISceneNode* node = sceneGraphics(comet->getGraphics())->getNode();
    node->setPosition(comet->position);
    std::vector<scene::CBeamNode*> tails;
    for (scene::ISceneNode* child : node->getChildren())
        tails.push_back(static_cast<scene::CBeamNode*>(child));
    ASSERT_EQ(tails.size(), 2u);
    scene::CBeamNode* motion = tails[0];
    scene::CBeamNode* sun = tails[1];
    EXPECT_FLOAT_EQ(motion->getWidth(), 8.6f * 0.5f);
    EXPECT_FLOAT_EQ(sun->getWidth(), 2.15f * 0.5f);

    const u32 start = device->getTimer()->getTime();
    node->OnAnimate(start + 16);
    EXPECT_TRUE(sun->isVisible());
    EXPECT_TRUE(sun->getEnd().equals({2, 0, 0})) << "80,000 / 200^2 away from the star: " << sun->getEnd().X;
    EXPECT_LT(motion->getEnd().getLength(), 2.f) << "the first frame: " << motion->getEnd().X;

    node->setPosition({300, 0, 0});
    node->OnAnimate(start + 1016);
    EXPECT_FALSE(sun->isVisible()) << "beyond about 298 units";
    EXPECT_LT(motion->getEnd().X, 0.f) << "against the motion";
    EXPECT_TRUE(CCometTail::sunTailLength({298, 0, 0}) >= 0.9f && CCometTail::sunTailLength({299, 0, 0}) < 0.9f);
}

// Sounds at objects: a one-shot does not start while muted; far away or hidden, looped sounds pause and one-shots
// stop; near again, they play at the object. A ship rumbles when the setting asks for it, near within its scale.
class RecordingSounds : public ObjectSoundLink {
public:
    audio::ISound* playSoundAt(audio::ISoundSource* source, const core::vector3df&, bool loop, bool) override
    {
        auto* sound = reinterpret_cast<audio::ISound*>(++made);
        looped[sound] = loop;
        return sound;
    }
    // "none" is a name the table lacks: it gives the fallback.
    audio::ISoundSource* findSound(const std::wstring& name) override
    {
        lastName = name;
        return reinterpret_cast<audio::ISoundSource*>(name == L"none" ? 2 : 1);
    }
    bool isFallback(const audio::ISoundSource* source) const override
    {
        return source == reinterpret_cast<audio::ISoundSource*>(2);
    }
    void release(audio::ISound* sound) override { ++released[sound]; }
    void stopAndRelease(audio::ISound* sound) override { ++stopped[sound]; }
    bool isLooping(const audio::ISound* sound) const override { return looped.at(const_cast<audio::ISound*>(sound)); }
    bool isFinished(const audio::ISound*) const override { return false; }
    void pause(audio::ISound* sound) override { playing[sound] = false; }
    void play(audio::ISound* sound) override { playing[sound] = true; }
    void setDistances(audio::ISound*, float reference, float maximum) override
    {
        distances = {reference, maximum};
    }

    uintptr_t made = 0;
    std::wstring lastName;
    std::map<audio::ISound*, bool> looped, playing;
    std::map<audio::ISound*, int> released, stopped;
    std::pair<float, float> distances{0, 0};
};

TEST_F(GraphicsObjects, SoundsPauseFarAwayAndResumeNear)
{
    RecordingSounds recording;
    ObjectSoundLink* soundsBefore = objectSounds.get();
    objectSounds.install(&recording);
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    gfxMesh& mesh = meshOf(object);
    auto* source = reinterpret_cast<audio::ISoundSource*>(1);
    EXPECT_EQ(mesh.addSoundToObject(source, false), nullptr) << "a new object is muted: no one-shot";
    audio::ISound* hum = mesh.addSoundToObject(source, true);
    ASSERT_NE(hum, nullptr);
    EXPECT_FALSE(recording.playing[hum]) << "a looped sound starts paused while muted";
    frame();
    EXPECT_TRUE(recording.playing[hum]) << "near: it plays";
    audio::ISound* shot = mesh.addSoundToObject(source, false);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(recording.playing[shot]);

    renderState.orbitCamera.screenScale = 1.f; // now everything is far
    frame();
    EXPECT_FALSE(recording.playing[hum]);
    EXPECT_EQ(recording.stopped[shot], 1) << "a far one-shot stops";
    EXPECT_EQ(mesh.getSounds().size(), 1u);
    renderState.orbitCamera.screenScale = 1e9f;
    frame();
    EXPECT_TRUE(recording.playing[hum]) << "near again";

    configSettings.bUseShipRumbles = true;
    auto* ship = new qvtest::CountingObject();
    ship->radius = 3.f;
    ship->setParent(systems[0]);
    graphicsLink->createShipGraphics(ship);
    configSettings.bUseShipRumbles = false;
    EXPECT_EQ(recording.lastName, L"ship_rumble");
    EXPECT_EQ(recording.distances, std::make_pair(1.5f, 300.f));
    EXPECT_EQ(sceneGraphics(ship->getGraphics())->getSounds().size(), 1u);
    object->kill(true);
    ship->kill(true);
    frame();
    EXPECT_EQ(recording.stopped[hum], 1) << "removal stops what still plays";
    objectSounds.install(soundsBefore);
}

// A script's sound plays at its object, kept with it, unless the table lacks the name or the object is hidden.
TEST_F(GraphicsObjects, AScriptsSoundPlaysAtItsShownObject)
{
    RecordingSounds recording;
    ObjectSoundLink* soundsBefore = objectSounds.get();
    objectSounds.install(&recording);
    const struct {
        const wchar_t* name;
        bool hidden, heard;
    } cases[] = {{L"beep", false, true}, {L"none", false, false}, {L"beep", true, false}};
    renderState.orbitCamera.screenScale = 1e9f; // everything near
    for (const auto& c : cases) {
        generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
        frame();
        frame(); // near where the first update left it: its sounds are no longer muted
        if (c.hidden)
            meshOf(object).setHidden(false, hideUnseen);
        recording.made = 0;
        object->getGraphics()->playSound(c.name, {});
        runMainThreadQueue();
        EXPECT_EQ(recording.made, c.heard ? 1u : 0u) << c.hidden;
        EXPECT_EQ(meshOf(object).getSounds().size(), c.heard ? 1u : 0u);
        object->kill(true);
        frame();
    }
    objectSounds.install(soundsBefore);
}

// A death is heard in a running game, unless it is silent, hidden or far (relative distance 1.4 or more).
TEST_F(GraphicsObjects, DeathsAreHeardOnlyWhenNearShownAndNotSilent)
{
    RecordingSounds recording;
    ObjectSoundLink* soundsBefore = objectSounds.get();
    objectSounds.install(&recording);
    const struct {
        bool running, silent, hidden;
        float screenScale;
        bool heard;
    } cases[] = {
        {true, false, false, 1e9f, true},  {false, false, false, 1e9f, false}, {true, true, false, 1e9f, false},
        {true, false, true, 1e9f, false},  {true, false, false, 1.f, false},
    };
    for (const auto& c : cases) {
        renderState.orbitCamera.screenScale = c.screenScale;
        generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
        frame();
        frame(); // the distance is measured to where the previous update left the node
        if (c.hidden)
            meshOf(object).setHidden(false, hideUnseen);
        recording.made = 0;
        appState.gameStarted.store(c.running);
        meshOf(object).remove(c.silent);
        appState.gameStarted.store(false);
        EXPECT_EQ(recording.made == 1, c.heard) << c.running << c.silent << c.hidden << c.screenScale;
        object->kill(true);
        frame();
    }
    objectSounds.install(soundsBefore);
}

// A model with a lower-detail chain gets one level per model, nearest first; a chain that loops back (a damaged file)
// stops at four levels instead of never ending.
TEST_F(GraphicsObjects, ModelChainsGiveDetailLevelsAndALoopStopsAtFour)
{
    ModelRef near, far;
    near.setMesh(findModel(L"sphereHi")->getMesh());
    far.setMesh(findModel(L"sphereLo")->getMesh());
    near.lodModel = &far;
    near.lodDistance = 0.1f;
    far.lodDistance = 0.5f;
    for (bool loop : {false, true}) {
        far.lodModel = loop ? &near : nullptr;
        auto* object = new qvtest::CountingObject();
        object->setParent(systems[0]);
        gfxMesh* mesh = gfxMesh::fromModel(object, &near);
        object->setGraphics(mesh);
        const auto& animators = mesh->getNode()->getAnimators();
        ASSERT_EQ(animators.size(), 1u);
        const auto* levels = static_cast<const lod_manager*>(*animators.begin());
        EXPECT_EQ(levels->levelCount(), loop ? 4 : 2);
        EXPECT_FLOAT_EQ(levels->levelDistance(1), 0.5f);
        object->kill(true);
        frame();
    }
}

} // namespace
