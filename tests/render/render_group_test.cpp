// System groups over real systems on the null driver: what the viewer sees decides the colour, rings, icon and
// plane; the throttle; the save record across versions; the threaded variant against the single-threaded one.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/session_state.h"
#include "foundation/system_lock.h"
#include "foundation/xml_files.h"
#include "render/render_state.h"
#include "render/nodes/billboard_node.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/resources/object_icons.h"
#include "render/objects/internal/attack_warning.h"
#include "render/objects/object_factory.h"
#include "render/resources/resource_registry.h"
#include "render/objects/render_group.h"
#include "render/objects/internal/render_group_save.h"
#include "render/objects/render_group_thread.h"
#include "render/objects/render_state.h"
#include "render/orbit_camera.h"
#include "render/view/CSelectRing.h"
#include "tests/render/scene_with_empires.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/save_part_files.h"
#include "universe/graphics_link.h"
#include "universe/system_stats.h"

using namespace irr;

namespace {

unsigned fakeNow = 1000;
unsigned fakeClock() { return fakeNow; }

// A planet or a ship as far as a render group counts it.
class KindObject : public qvtest::CountingObject {
public:
    explicit KindObject(int objectKind) : kind(objectKind) {}
    int getKind() const override { return kind; }
    int kind;
};

class RenderGroups : public qvtest::SceneWithEmpires {
protected:
    void SetUp() override
    {
        SceneWithEmpires::SetUp();
        settingsBefore = configSettings;
        configSettings.shadersEnabled = true;
        configSettings.iInfoMode = 2;
        setRenderGroupClock(fakeClock);
        red->color = 0xFFFF0000;
        blue->color = 0xFF0000FF;
        red->playerControlled = true;
        setPlayerEmpire(red);
        red->seeAll = true;
        renderState.orbitCamera.position = {0, 0, 0};
    }
    void TearDown() override
    {
        SceneWithEmpires::TearDown();
        unloadIcon();
        stopRenderGroupThread();
        setRenderGroupClock(nullptr);
        configSettings = settingsBefore;
    }

    solarSystem* addSystem(const core::vector3df& at) { return SceneWithEmpires::addSystem(at, 100.f); }
    // An owned planet (kind 1) or ship (kind 3) inside the system, with graphics the group counts.
    void addOwned(solarSystem* system, int kind, empire* owner)
    {
        auto* object = new KindObject(kind);
        object->position = {1, 0, 0};
        object->setParent(system);
        object->setOwner(owner);
        giveMesh(object);
    }
    void present(solarSystem* system, empire* e, int planets, float military)
    {
        Stats& entry = system->getStats()->get(e);
        entry.value(L"prs") = 1;
        entry.planetCount = planets;
        entry.militaryStrength = military;
    }
    static renderGroup* groupOf(solarSystem* system) { return static_cast<renderGroup*>(system->getGraphics()); }
    void frame(unsigned advance = 1)
    {
        fakeNow += advance;
        viewedRenderGroup()->update();
    }

    // The group's record written at `version` (the current writer: versions from 48 on), then a sentinel.
    std::string saveRecord(renderGroup* g, int32_t version)
    {
        const std::string file = (home.path() / "group.qvs").string();
        qvtest::writeSavePart(file, version, [&](SaveFileWriter& out) {
            saveRenderGroupState(out, *g);
            out.write(uint32_t(0xDEADBEEF));
        });
        return file;
    }
    // Reads the record back into `g` (null: the short form) and checks that the sentinel follows it.
    static void loadRecord(const std::string& file, renderGroup* g)
    {
        SaveFileReader in(file);
        in.readDescription();
        if (g)
            loadRenderGroupState(in, *g);
        else
            loadRenderGroupStateShort(in);
        EXPECT_EQ(in.read<uint32_t>(), 0xDEADBEEFu) << "the whole record was read, no more";
    }

    // One far-icon picture for every object (large 0.3, micro 0.25), with the screen scale and icon size that make a
    // unit radius's icon fade out at 1,400 (its size term reaches less far); both undone at the teardown.
    void loadOneIcon()
    {
        irr::io::IXMLReader* xml = createXmlReaderFromBytes(
            "<icons><icon><texture mat=\"x\" rect=\"0,0,32,32\" size=\"0.3\"/>"
            "<microtexture mat=\"x\" rect=\"0,32,16,48\" size=\"0.25\"/></icon></icons>");
        loadObjectIcons(xml);
        xml->drop();
        iconsLoaded = true;
        scaleBefore = renderState.orbitCamera.screenScale;
        renderState.orbitCamera.screenScale = 100.f;
        configSettings.fDistantIconSize = 1.f;
    }
    void unloadIcon()
    {
        if (!iconsLoaded)
            return;
        unloadObjectIcons();
        renderState.orbitCamera.screenScale = scaleBefore;
        iconsLoaded = false;
    }

    qvtest::TempHome home;
    ConfigSettings settingsBefore;
    bool iconsLoaded = false;
    float scaleBefore = 0;
};

// A system held wholly by the viewer, seen from afar: the viewer's colour unblended, its ring, the icon of its hold,
// the plane shown; the colour is what scripts read.
TEST_F(RenderGroups, AHeldSystemShowsItsHoldersColourAndRing)
{
    solarSystem* system = addSystem({10000, 0, 0});
    addOwned(system, kindPlanet, red);
    addOwned(system, kindHulled, red);
    present(system, red, 1, 5);
    frame();
    renderGroup* g = groupOf(system);
    EXPECT_EQ(g->ringColour.load(), 0xC8FF0000u);
    unsigned colour = 0;
    float intel = -1;
    ASSERT_TRUE(graphicsLink->systemRingState(system, colour, intel));
    EXPECT_EQ(colour, 0xC8FF0000u);
    SystemRenderStateAccess* rings = g->ringState();
    ASSERT_NE(rings, nullptr);
    EXPECT_EQ(rings->rings[0].owner, red);
    EXPECT_EQ(rings->rings[0].strength, 17.f);
    EXPECT_GT(rings->rings[0].endAngle, 0.f);
    EXPECT_EQ(rings->systemVisible, 1.f);
    EXPECT_TRUE(g->getPlaneDisc()->isVisible());
    EXPECT_TRUE(g->getIcon()->isVisible());
    EXPECT_EQ(g->remembered.totalPlanets, 1u);
    EXPECT_EQ(g->remembered.totalShips, 1u);
}

// The throttle's clock is the wall clock's milliseconds, which wrap: a new system updates at its first frame wherever
// the clock stands, past the half of its range and across the wrap as well.
TEST_F(RenderGroups, ANewSystemUpdatesAtItsFirstFrameWhereverTheClockStands)
{
    const unsigned before = fakeNow;
    int added = 0;
    for (const unsigned start : {1000u, 0x7FFFFFF0u, 0x80000000u, 0x80001388u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(start);
        fakeNow = start;
        solarSystem* system = addSystem({10000, 0, 1000.f * float(++added)});
        addOwned(system, kindPlanet, red);
        present(system, red, 1, 5);
        frame();
        EXPECT_EQ(groupOf(system)->ringColour.load(), 0xC8FF0000u) << "the first frame updated the system";
        EXPECT_GT(int(groupOf(system)->nextFullUpdate - fakeNow), 0) << "and set its next update ahead";
    }
    fakeNow = before;
}

// A system's node hangs under the galaxy's node; hiding and showing move it between the two holders under the
// scene's root (under the hidden one it is never drawn) without moving it in the world. The galaxy's node stays.
TEST_F(RenderGroups, HidingAndShowingMoveASystemBetweenTheHolders)
{
    solarSystem* system = addSystem({10000, 0, 0});
    renderGroup* g = groupOf(system);
    graphicsObject* galaxyGroup = sceneGraphics(galaxy->getGraphics());
    scene::ISceneNode* node = g->getNode();
    ASSERT_EQ(node->getParent(), galaxyGroup->getNode()) << "the factory hangs the system under the galaxy";
    const struct {
        bool hide;
        const char* holder;
    } steps[] = {{true, "hiddenGroupHolder"}, {false, "shownGroupHolder"}, {false, "shownGroupHolder"},
                 {true, "hiddenGroupHolder"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.holder);
        if (step.hide)
            g->hideNode();
        else
            g->showNode();
        ASSERT_NE(node->getParent(), nullptr);
        EXPECT_STREQ(node->getParent()->getName(), step.holder);
        EXPECT_EQ(node->getParent()->getParent(), node->getSceneManager()->getRootSceneNode());
        EXPECT_EQ(node->isTrulyVisible(), !step.hide);
        node->updateAbsolutePosition();
        EXPECT_EQ(node->getAbsolutePosition(), core::vector3df(10000, 0, 0));
    }
    unsigned holders = 0;
    for (scene::ISceneNode* child : node->getSceneManager()->getRootSceneNode()->getChildren())
        holders += std::string(child->getName()).ends_with("GroupHolder");
    EXPECT_EQ(holders, 2u) << "one pair per scene";
    galaxyGroup->hideNode();
    EXPECT_EQ(galaxyGroup->getNode()->getParent(), node->getSceneManager()->getRootSceneNode());
    EXPECT_TRUE(galaxyGroup->getNode()->isVisible()) << "the galaxy's group keeps its node";
}

// Far systems wait: 3,500 from the edge about 45 ms, 35,000 about 250 ms (plus -1..+1); with the camera inside, every
// frame.
TEST_F(RenderGroups, TheThrottleWaitsByDistance)
{
    const struct {
        float edgeDistance;
        unsigned delay;
    } cases[] = {{3500, 45}, {35000, 250}};
    for (const auto& c : cases) {
        solarSystem* system = addSystem({c.edgeDistance + 100.f, 0, 0});
        frame(1000);
        const int waited = int(groupOf(system)->nextFullUpdate - fakeNow);
        EXPECT_GE(waited, int(c.delay) - 1) << c.edgeDistance;
        EXPECT_LE(waited, int(c.delay) + 1) << c.edgeDistance;
        const unsigned due = groupOf(system)->nextFullUpdate;
        frame(1);
        EXPECT_EQ(groupOf(system)->nextFullUpdate, due) << "not updated again before its time";
        system->kill(true);
        frame(1000);
    }
    solarSystem* inside = addSystem({50, 0, 0});
    frame(1000);
    EXPECT_FALSE(groupOf(inside)->getIcon()->isVisible()) << "the icon hides with the camera inside";
    EXPECT_FALSE(int(groupOf(inside)->nextFullUpdate - fakeNow) > 0) << "updated every frame";
}

// A system the viewer stops seeing keeps what was last seen and notes the game time it was lost.
TEST_F(RenderGroups, LostSightKeepsTheLastIntelligence)
{
    solarSystem* system = addSystem({10000, 0, 0});
    addOwned(system, kindPlanet, blue);
    present(system, blue, 1, 0);
    frame(1000);
    renderGroup* g = groupOf(system);
    EXPECT_EQ(g->rememberedDominant, blue);
    red->seeAll = false;
    setGameTime(77);
    frame(1000);
    EXPECT_EQ(g->lastIntel.load(), 77.f);
    EXPECT_EQ(g->ringState()->systemVisible, 0.f);
    EXPECT_EQ(g->rememberedDominant, blue) << "remembered";
    EXPECT_EQ(g->ringColour.load(), 0x640000FFu) << "the remembered holder's colour, the alpha of nothing owned seen";
}

// The record round trip at versions 48 and 52, and its short form; a version-47 record has no last intel and no
// rings.
TEST_F(RenderGroups, TheSaveRecordRoundTripsAcrossVersions)
{
    solarSystem* from = addSystem({10000, 0, 0});
    solarSystem* to = addSystem({20000, 0, 0});
    addOwned(from, kindPlanet, blue);
    present(from, blue, 1, 12);
    present(from, red, 0, 3);
    frame(1000);
    renderGroup* saved = groupOf(from);
    saved->lastIntel = 12.5f;
    saved->warning.warned = true;
    for (int32_t version : {48, 52}) {
        renderGroup* loaded = groupOf(to);
        resetEmpireRings(*loaded->ringState());
        const std::string file = saveRecord(saved, version);
        loadRecord(file, loaded);
        loadRecord(file, nullptr);
        EXPECT_EQ(loaded->remembered.dominantPlanets, saved->remembered.dominantPlanets) << version;
        EXPECT_EQ(loaded->remembered.totalPlanets, 1u) << version;
        EXPECT_EQ(loaded->rememberedDominant, blue) << version;
        EXPECT_TRUE(loaded->warning.warned) << version;
        EXPECT_EQ(loaded->lastIntel.load(), 12.5f) << version;
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(loaded->ringState()->rings[slot].owner, saved->ringState()->rings[slot].owner) << slot;
            EXPECT_EQ(loaded->ringState()->rings[slot].strength, saved->ringState()->rings[slot].strength) << slot;
        }
        EXPECT_EQ(loaded->ringState()->rings[0].colour, red->color) << "the ring takes its empire's colour";
    }

    renderGroup* old = groupOf(to);
    old->lastIntel = 0;
    resetEmpireRings(*old->ringState());
    const std::string file = (home.path() / "old.qvs").string();
    qvtest::writeSavePart(file, 47, [](SaveFileWriter& out) {
        for (uint32_t count : {2u, 3u, 4u, 5u})
            out.write(count);
        out.write(uint8_t(0));
        out.write(uint8_t(0x83)); // no remembered empire
        out.write(uint32_t(0xDEADBEEF));
    });
    loadRecord(file, old);
    loadRecord(file, nullptr);
    EXPECT_EQ(old->remembered.totalPlanets, 5u);
    EXPECT_FALSE(old->rememberedDominant && old->rememberedDominant->isValid()) << "the placeholder, never null";
    EXPECT_NE(old->rememberedDominant, nullptr);
    EXPECT_EQ(old->lastIntel.load(), 0.f);
    EXPECT_EQ(old->ringState()->rings[0].owner, nullptr);
}

// A record cut short ends the load with "Unexpected EOF".
TEST_F(RenderGroups, AShortRecordIsAnUnexpectedEnd)
{
    const std::string file = (home.path() / "short.qvs").string();
    qvtest::writeSavePart(file, 52, [](SaveFileWriter& out) { out.write(uint32_t(1)); });
    SaveFileReader in(file);
    in.readDescription();
    try {
        loadRenderGroupStateShort(in);
        FAIL() << "no error";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 4);
    }
}

// Half of the systems on the render-group thread give the same picture as all of them on this thread, frame after
// frame, also when systems are added between frames.
TEST_F(RenderGroups, TheThreadedVariantMatchesTheSingleThreadedOne)
{
    empire* holders[] = {red, blue, green};
    for (int i = 0; i < 12; ++i) {
        solarSystem* system = addSystem({5000.f * float(i + 1), 0, 0});
        addOwned(system, i % 2 ? kindPlanet : kindHulled, holders[i % 3]);
        present(system, holders[i % 3], i % 2, float(i));
        present(system, holders[(i + 1) % 3], 1, 2);
    }
    auto picture = [&] {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < galaxy->getSystemCount(); ++i) {
            renderGroup* g = groupOf(galaxy->getSystem(i));
            out.push_back(g->ringColour.load());
            out.push_back(g->remembered.dominantShips * 100 + g->remembered.totalPlanets);
            for (const auto& ring : g->ringState()->rings)
                out.push_back(unsigned(ring.strength * 1000) + unsigned(ring.endAngle * 1000));
            g->nextFullUpdate = 0; // every system fully updated next frame
        }
        return out;
    };
    // Every system walks in each frame: what is compared is the threads' work, not the far systems' budget.
    const unsigned farBudgetBefore = setSystemFarWalkBudget(100);
    frame(1000);
    const std::vector<unsigned> single = picture();
    configSettings.bThreadedGraphics = true;
    for (int round = 0; round < 3; ++round) {
        frame(1000);
        EXPECT_EQ(picture(), single) << round;
    }
    solarSystem* added = addSystem({-9000, 0, 0});
    present(added, blue, 1, 1);
    frame(1000);
    EXPECT_NE(groupOf(added)->ringState()->rings[0].owner, nullptr) << "a system added later is updated too";
    setSystemFarWalkBudget(farBudgetBefore);
}

// What a system's children draw is taken as in view unless their reach lies wholly beyond a side plane: ahead and
// at the view's edge it is, behind and well beside it is not; the reach grows with the system and the distance.
TEST_F(RenderGroups, ASystemsReachIsInViewUnlessBeyondASidePlane)
{
    scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->setFOV(core::PI / 2.f);
    camera->setAspectRatio(1.f);
    camera->render();
    const scene::SViewFrustum& view = *camera->getViewFrustum();
    struct Case {
        core::vector3df centre;
        float radius;
        bool inView;
    } cases[] = {
        {{0, 0, 10000}, 100, true},          // ahead
        {{0, 0, 1e9f}, 100, true},           // beyond any far plane: the frame sets those later
        {{0, 0, -10000}, 100, false},        // behind
        {{30000, 0, 10000}, 100, false},     // well beside (71.6 degrees off the axis, the edge at 45)
        {{10500, 0, 10000}, 100, true},      // just beyond the edge: a distant icon may reach in
        {{0, -13000, 10000}, 100, false},    // below
        {{0, -13000, 10000}, 1000, true},    // a larger system reaches up into it
        {{-1000, 0, -100}, 400, true},       // the camera inside the reach
    };
    for (const Case& c : cases)
        EXPECT_EQ(systemReachInView(view, c.centre, c.radius, camera->getAbsolutePosition()), c.inView)
            << c.centre.X << "," << c.centre.Y << "," << c.centre.Z << " r " << c.radius;
    camera->remove();
}

// Out of the view a system's full update keeps counting its children and leaves their nodes where they were,
// except a selected one's; when the camera turns to the system the drawing places them before any is drawn.
TEST_F(RenderGroups, ChildrenOutOfTheViewArePlacedBeforeTheyAreDrawn)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    solarSystem* behind = addSystem({0, 0, -20000});
    present(behind, red, 0, 1);
    auto ship = [&](float x) {
        auto* object = new KindObject(kindHulled);
        object->setParent(behind);
        object->position = {x, 0, 0}; // within the system
        object->setOwner(red);
        object->publishMotion();
        giveMesh(object);
        return object;
    };
    KindObject* plain = ship(10);
    KindObject* chosen = ship(20);
    auto placedAt = [](generic_object* o) { return sceneGraphics(o->getGraphics())->getNode()->getAbsolutePosition(); };
    auto fullUpdate = [&] {
        setGameTime(currentGameTime() + 1); // the game runs: an update places what moved
        groupOf(behind)->nextFullUpdate = 0;
        frame(1000);
    };
    fullUpdate();
    EXPECT_EQ(placedAt(plain), core::vector3df(10, 0, -20000)) << "a child new to its group is placed at once";
    plain->position = {50, 0, 0};
    plain->publishMotion();
    chosen->position = {60, 0, 0};
    chosen->publishMotion();
    sceneGraphics(chosen->getGraphics())->selected = true;
    fullUpdate();
    EXPECT_EQ(placedAt(plain), core::vector3df(10, 0, -20000)) << "out of the view the node stays";
    EXPECT_EQ(placedAt(chosen), core::vector3df(60, 0, -20000)) << "the selection's overlays read its node";
    EXPECT_EQ(groupOf(behind)->remembered.totalShips, 2u) << "the children are counted all the same";
    EXPECT_TRUE(groupOf(behind)->childrenUnseen.load());

    scene->drawAll(); // still out of the view: nothing to place
    EXPECT_EQ(placedAt(plain), core::vector3df(10, 0, -20000));
    camera->setTarget({0, 0, -1});
    camera->render();
    scene->drawAll();
    EXPECT_EQ(placedAt(plain), core::vector3df(50, 0, -20000)) << "placed as the system comes into the view";
    EXPECT_FALSE(groupOf(behind)->childrenUnseen.load());

    plain->position = {70, 0, 0};
    plain->publishMotion();
    fullUpdate();
    EXPECT_EQ(placedAt(plain), core::vector3df(70, 0, -20000)) << "in the view each full update places it";
    sceneGraphics(chosen->getGraphics())->selected = false;
    camera->remove();
    setGameTime(0);
}

// With half of the systems behind the camera, the render-group thread's half updates its unseen children as this
// thread does: the same colours, counts and nodes, and after the drawing every ship in the view is where it is.
TEST_F(RenderGroups, TheThreadedVariantLeavesUnseenChildrenAsTheSingleThreadedOne)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 0, 0}, {1, 0, 0});
    camera->render();
    std::vector<generic_object*> ships;
    for (int i = 0; i < 12; ++i) {
        solarSystem* system = addSystem({(i % 2 ? 5000.f : -5000.f) * float(i + 1), 0, 0});
        present(system, red, 0, float(i + 1));
        auto* ship = new KindObject(kindHulled);
        ship->setParent(system);
        ship->setOwner(red);
        giveMesh(ship);
        ships.push_back(ship);
    }
    auto moveShips = [&](float step) {
        setGameTime(currentGameTime() + 1);
        for (generic_object* ship : ships) {
            ship->position = {step, float(ships.size()), 0};
            ship->publishMotion();
        }
    };
    auto picture = [&] {
        scene->drawAll();
        std::vector<float> out;
        for (unsigned i = 0; i < galaxy->getSystemCount(); ++i) {
            renderGroup* g = groupOf(galaxy->getSystem(i));
            out.push_back(float(g->ringColour.load()));
            out.push_back(float(g->remembered.totalShips));
            g->nextFullUpdate = 0;
        }
        for (generic_object* ship : ships) {
            const core::vector3df at = sceneGraphics(ship->getGraphics())->getNode()->getAbsolutePosition();
            if (ship->getParent()->position.X > 0) {
                EXPECT_EQ(at, ship->getParent()->position + ship->position) << "placed before it is drawn";
            }
            out.push_back(at.X); // behind the camera: left where it was
        }
        return out;
    };
    moveShips(10);
    frame(1000);
    moveShips(20);
    frame(1000);
    const std::vector<float> single = picture();
    EXPECT_TRUE(groupOf(galaxy->getSystem(0))->childrenUnseen.load()) << "behind the camera";
    EXPECT_FALSE(groupOf(galaxy->getSystem(1))->childrenUnseen.load()) << "in the view";
    configSettings.bThreadedGraphics = true;
    for (int round = 0; round < 3; ++round) {
        moveShips(20);
        frame(1000);
        EXPECT_EQ(picture(), single) << round;
    }
    camera->remove();
    setGameTime(0);
}

// How far away a mesh draws anything, by what it carries: the mesh itself to half a pixel, a distant icon until it
// has faded (14 relative units for a unit radius), a fleet marker at any distance; a star is always placed.
TEST_F(RenderGroups, AMeshsDrawReachFollowsWhatItCarries)
{
    loadOneIcon();
    solarSystem* system = addSystem({0, 0, 0});
    constexpr float unbounded = std::numeric_limits<float>::infinity();
    const struct {
        const char* carries;
        float reach; // for radius 1 and screen scale 100
    } cases[] = {{"nothing", 50.f}, {"atmosphere", 50.f}, {"shield", 80.f}, {"distant icon", 1400.f},
                 {"fleet marker", unbounded}};
    for (const auto& c : cases) {
        auto* object = new KindObject(kindPlanet);
        object->setParent(system);
        giveMesh(object);
        graphicsObject& mesh = *sceneGraphics(object->getGraphics());
        const std::string carries = c.carries;
        {
            MutexLock hold(appState.renderLock);
            if (carries == "atmosphere")
                mesh.addExtension(new atmosphere_gfx(*findMaterial(L"planeDisc"), mesh));
            else if (carries == "shield")
                mesh.addExtension(new shield_gfx);
            else if (carries == "distant icon")
                mesh.addExtension(new distant_icon(mesh));
            else if (carries == "fleet marker")
                mesh.addExtension(new fleet_icon(mesh));
        }
        EXPECT_FLOAT_EQ(mesh.drawReach(), c.reach) << c.carries;
        configSettings.fDistantIconSize = 200.f; // a huge icon: its size, not its fading, ends its reach
        EXPECT_GE(mesh.drawReach(), c.reach) << c.carries << ", measured again for the new size";
        configSettings.fDistantIconSize = 1.f;
        mesh.removeExtension(mesh.getExtensions().empty() ? nullptr : mesh.getExtensions().back());
        EXPECT_FLOAT_EQ(mesh.drawReach(), 50.f) << c.carries << ", taken off again";
    }
    graphicsObject& last = *sceneGraphics(system->getChildren().back()->getGraphics());
    {
        MutexLock hold(appState.renderLock);
        last.addExtension(new distant_icon(last));
    }
    configSettings.fDistantIconSize = 200.f;
    EXPECT_FLOAT_EQ(last.drawReach(), 0.3f * 0.07f * 200.f * 14.f * 100.f / 16.f * 100.f) << "a huge icon";
    renderState.orbitCamera.screenScale = 0;
    EXPECT_EQ(last.drawReach(), unbounded) << "no screen scale yet";
}

// The screen scale creeps while the camera settles: a mesh's reach follows it, as the distant icon's rule gives it at
// each scale, without asking its extensions again; a new icon size or a new extension is measured again.
TEST_F(RenderGroups, AMeshsDrawReachFollowsTheScreenScaleWithoutRemeasuring)
{
    loadOneIcon(); // large 0.3, micro 0.25: the icon fades at 14 relative units for a unit radius
    struct CountedReach : graphicExtension {
        void update(graphicsObject&) override {}
        ExtensionReach reachScale(const graphicsObject&) const override
        {
            ++asked;
            return {0.8f, 0};
        }
        mutable int asked = 0;
    };
    solarSystem* system = addSystem({0, 0, 0});
    auto* object = new KindObject(kindPlanet);
    object->setParent(system);
    giveMesh(object);
    graphicsObject& mesh = *sceneGraphics(object->getGraphics());
    auto* counted = new CountedReach;
    {
        MutexLock hold(appState.renderLock);
        mesh.addExtension(new distant_icon(mesh));
        mesh.addExtension(counted);
    }
    const float mr = mesh.radius;
    for (const float iconSize : {1.f, 200.f}) {
        configSettings.fDistantIconSize = iconSize;
        const int askedBefore = counted->asked;
        for (const float scale : {100.f, 100.0001f, 1585.33704f, 1585.73743f, 3.f}) {
            renderState.orbitCamera.screenScale = scale;
            const float rule = distantIconReach(mr, 0.3f, 0.25f, iconSize, scale);
            EXPECT_EQ(mesh.drawReach(), std::max(0.5f, std::max(0.8f, rule)) * scale * mr)
                << "size " << iconSize << ", scale " << scale;
        }
        EXPECT_EQ(counted->asked, askedBefore + 1) << "measured once for the icon size " << iconSize;
    }
    {
        MutexLock hold(appState.renderLock);
        mesh.addExtension(new shield_gfx);
    }
    const int askedBefore = counted->asked;
    mesh.drawReach();
    EXPECT_EQ(counted->asked, askedBefore + 1) << "a new extension: measured again";
}

// A system in the view whose children are all too far to draw anything: its full updates count them but leave their
// nodes where they were; as the camera comes within their reach the drawing places them before any is drawn. A
// system with a child that draws at any distance places its children at every full update.
TEST_F(RenderGroups, ChildrenBeyondTheirReachArePlacedOnlyWhenTheCameraComesNear)
{
    loadOneIcon(); // a unit radius's distant icon fades out at 1,400
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    auto addPlanet = [&](solarSystem* system, bool marked) {
        auto* object = new KindObject(kindPlanet);
        object->setParent(system);
        object->position = {10, 0, 0};
        object->setOwner(red);
        object->publishMotion();
        giveMesh(object);
        graphicsObject& mesh = *sceneGraphics(object->getGraphics());
        MutexLock hold(appState.renderLock);
        mesh.addExtension(new distant_icon(mesh));
        if (marked)
            mesh.addExtension(new fleet_icon(mesh));
        return object;
    };
    solarSystem* far = addSystem({0, 0, 20000});
    solarSystem* withMarker = addSystem({0, 2000, 20000});
    present(far, red, 1, 0);
    KindObject* planet = addPlanet(far, false);
    KindObject* marked = addPlanet(withMarker, true);
    auto placedAt = [](generic_object* o) { return sceneGraphics(o->getGraphics())->getNode()->getAbsolutePosition(); };
    auto moveTo = [&](float x) {
        setGameTime(currentGameTime() + 1);
        for (KindObject* o : {planet, marked}) {
            o->position = {x, 0, 0};
            o->publishMotion();
        }
        groupOf(far)->nextFullUpdate = 0;
        groupOf(withMarker)->nextFullUpdate = 0;
        frame(1000);
    };
    moveTo(10);
    EXPECT_EQ(placedAt(planet), core::vector3df(10, 0, 20000)) << "the first walk places and measures the reach";
    EXPECT_FLOAT_EQ(groupOf(far)->childReach.load(), 1400.f);
    moveTo(50);
    EXPECT_EQ(placedAt(planet), core::vector3df(10, 0, 20000)) << "beyond the reach the node stays";
    EXPECT_FALSE(sceneGraphics(planet->getGraphics())->getNode()->isVisible());
    EXPECT_EQ(groupOf(far)->remembered.totalPlanets, 1u) << "counted all the same";
    EXPECT_TRUE(groupOf(far)->childrenUnseen.load());
    EXPECT_EQ(placedAt(marked), core::vector3df(50, 2000, 20000)) << "a fleet marker shows at any distance";

    scene->drawAll(); // still far: nothing to place
    EXPECT_EQ(placedAt(planet), core::vector3df(10, 0, 20000));
    renderState.orbitCamera.position = {0, 0, 18800}; // 1,200 from the centre, 1,000 from where the children may be
    camera->setPosition(renderState.orbitCamera.position);
    camera->render();
    scene->drawAll();
    EXPECT_EQ(placedAt(planet), core::vector3df(50, 0, 20000)) << "placed as the camera comes within the reach";
    EXPECT_FALSE(groupOf(far)->childrenUnseen.load());
    moveTo(70);
    EXPECT_EQ(placedAt(planet), core::vector3df(70, 0, 20000)) << "near, each full update places it";
    camera->remove();
    setGameTime(0);
}

// An enemy warship where the viewer holds a planet: the system glows, and the viewer's log gets one warning that
// links to the system, however many frames the attack lasts.
TEST_F(RenderGroups, AnAttackOnTheViewersSystemWarnsOnce)
{
    resetAttackWarningCooldown();
    appState.gameStarted.store(true);
    red->addEnemy(blue);
    solarSystem* attacked = addSystem({10000, 0, 0});
    attacked->name = L"Home";
    addOwned(attacked, kindPlanet, red);
    addOwned(attacked, kindHulled, blue);
    present(attacked, red, 1, 0);
    present(attacked, blue, 0, 10);
    attacked->tick(0); // the system's masks follow its statistics
    for (int i = 0; i < 10; ++i)
        frame(1000);
    appState.gameStarted.store(false);
    int warnings = 0;
    for (const empire::Message& m : red->getMessages())
        if (m.category == "war") {
            ++warnings;
            EXPECT_NE(m.text.find(L"#link:o" + std::to_wstring(attacked->getUID()) + L"#"), std::wstring::npos);
        }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(groupOf(attacked)->warning.warned);
    EXPECT_EQ(groupOf(attacked)->ringState()->glowColour, configSettings.cAttackGlowColor);
}

// A mesh that notes the thread of its last update.
class ThreadNotingMesh : public gfxMesh {
public:
    explicit ThreadNotingMesh(generic_object* owner)
        : gfxMesh(owner,
                  scene::addMeshNode(renderState.device.sceneManager, findModel(L"sphereLo")->getMesh()->getMesh(0),
                                     groupNodeFor(owner)),
                  nullptr)
    {
    }
    bool update() override
    {
        updatedOn = std::this_thread::get_id();
        return gfxMesh::update();
    }
    std::thread::id updatedOn;
};

// Threaded, what lies in deep space is updated on the render-group thread, after its walks, and placed as this
// thread places it single-threaded; this thread meanwhile reads the systems' statistics.
TEST_F(RenderGroups, ThreadedDeepSpaceIsUpdatedOnTheRenderGroupThread)
{
    solarSystem* system = addSystem({5000, 0, 0});
    addOwned(system, kindHulled, red); // a walk for the thread
    auto* drifter = new KindObject(kindHulled);
    drifter->setParent(galaxy);
    drifter->setOwner(red);
    auto* mesh = new ThreadNotingMesh(drifter);
    drifter->setGraphics(mesh);
    ASSERT_EQ(mesh->group, viewedRenderGroup()) << "in deep space";
    for (const bool threaded : {false, true, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "single");
        configSettings.bThreadedGraphics = threaded;
        setGameTime(currentGameTime() + 1);
        drifter->position = {float(currentGameTime()) * 100.f, 50, 0};
        drifter->publishMotion();
        groupOf(system)->nextFullUpdate = 0;
        frame(1000);
        EXPECT_EQ(mesh->updatedOn == std::this_thread::get_id(), !threaded);
        EXPECT_EQ(mesh->getNode()->getAbsolutePosition(), drifter->position) << "placed where it drifted";
        EXPECT_FALSE(groupOf(system)->walkOwed());
    }
    setGameTime(0);
}

// Systems behind the camera owe their walks once their throttle runs out; a budget of walks goes to the walk owed
// longest, where changed statistics count as owed a second longer; until its turn a system reads only its
// statistics. The same with the walks on the render-group thread.
TEST_F(RenderGroups, TheWalkBudgetGoesToTheLongestOwedFirst)
{
    scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    const unsigned budgetBefore = setSystemWalkBudget(0);
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "threaded" : "single");
        configSettings.bThreadedGraphics = threaded;
        setSystemWalkBudget(0);
        std::vector<solarSystem*> systems;
        for (int i = 0; i < 4; ++i) {
            solarSystem* system = addSystem({1000.f * float(i), 0, -20000});
            present(system, red, 0, 1);
            addOwned(system, kindHulled, red);
            systems.push_back(system);
        }
        frame(1000); // the children were never left unplaced: every system walks
        for (solarSystem* system : systems) {
            EXPECT_EQ(groupOf(system)->remembered.totalShips, 1u);
            EXPECT_FALSE(groupOf(system)->walkOwed());
            addOwned(system, kindHulled, red); // a second ship the statistics do not tell
            groupOf(system)->nextFullUpdate = fakeNow + 100000;
        }
        present(systems[3], blue, 0, 4); // the last to fall behind, with its statistics changed
        for (solarSystem* system : systems) {
            groupOf(system)->nextFullUpdate = 0;
            frame(1);
            EXPECT_TRUE(groupOf(system)->walkOwed()) << "out of the view and over the budget";
            EXPECT_EQ(groupOf(system)->remembered.totalShips, 1u) << "read only its statistics";
        }
        setSystemWalkBudget(2);
        const struct {
            bool walked[4];
        } rounds[] = {{{true, false, false, true}}, {{true, true, true, true}}};
        for (const auto& round : rounds) {
            frame(1);
            for (size_t i = 0; i < systems.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(groupOf(systems[i])->walkOwed(), !round.walked[i]);
                EXPECT_EQ(groupOf(systems[i])->remembered.totalShips, round.walked[i] ? 2u : 1u);
            }
        }
        for (solarSystem* system : systems)
            system->kill(true);
        frame(1000);
    }
    setSystemWalkBudget(budgetBefore);
    camera->remove();
}

// Changed statistics put a walk a second ahead, no more: a system whose statistics changed half a second after the
// other fell behind goes first, one whose changed a second and a half after goes second.
TEST_F(RenderGroups, ChangedStatisticsPutAWalkASecondAhead)
{
    scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    const unsigned budgetBefore = setSystemWalkBudget(0);
    const struct {
        unsigned changedAfter; // milliseconds after the unchanged system fell behind
        bool changedFirst;
    } cases[] = {{500, true}, {1500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changedAfter);
        setSystemWalkBudget(0);
        solarSystem* unchanged = addSystem({0, 0, -20000});
        solarSystem* changed = addSystem({1000, 0, -20000});
        for (solarSystem* system : {unchanged, changed}) {
            present(system, red, 0, 1);
            addOwned(system, kindHulled, red);
        }
        frame(1000); // the first walks
        for (solarSystem* system : {unchanged, changed})
            groupOf(system)->nextFullUpdate = fakeNow + 100000;
        groupOf(unchanged)->nextFullUpdate = 0;
        frame(1);
        present(changed, blue, 0, 4);
        fakeNow += c.changedAfter - 1;
        groupOf(changed)->nextFullUpdate = 0;
        frame(1);
        ASSERT_TRUE(groupOf(unchanged)->walkOwed());
        ASSERT_TRUE(groupOf(changed)->walkOwed());
        setSystemWalkBudget(1);
        groupOf(unchanged)->nextFullUpdate = groupOf(changed)->nextFullUpdate = fakeNow + 100000;
        frame(1);
        EXPECT_EQ(groupOf(changed)->walkOwed(), !c.changedFirst);
        EXPECT_EQ(groupOf(unchanged)->walkOwed(), c.changedFirst);
        for (solarSystem* system : {unchanged, changed})
            system->kill(true);
        frame(1000);
    }
    setSystemWalkBudget(budgetBefore);
    camera->remove();
}

// With no walks to spare, a system in the view walks at its own pace, and one out of it whose counts fell behind
// walks as soon as the camera turns to it: its colour and remembered counts are right before it is drawn.
TEST_F(RenderGroups, ASystemComingIntoTheViewWalksAtOnce)
{
    scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    const unsigned budgetBefore = setSystemWalkBudget(0);
    solarSystem* ahead = addSystem({0, 0, 20000});
    solarSystem* behind = addSystem({0, 0, -20000});
    for (solarSystem* system : {ahead, behind}) {
        present(system, red, 0, 1);
        addOwned(system, kindHulled, red);
    }
    frame(1000);
    const unsigned blended = groupOf(behind)->ringColour.load();
    EXPECT_NE(blended, 0xC8FF0000u) << "a ship alone tints the system";
    for (solarSystem* system : {ahead, behind})
        addOwned(system, kindPlanet, red); // the viewer's planet, not yet in the statistics
    frame(1000);
    EXPECT_FALSE(groupOf(ahead)->walkOwed()) << "in the view: walked when its throttle ran out";
    EXPECT_EQ(groupOf(ahead)->remembered.totalPlanets, 1u);
    EXPECT_EQ(groupOf(ahead)->ringColour.load(), 0xC8FF0000u) << "held wholly by the viewer";
    EXPECT_TRUE(groupOf(behind)->walkOwed());
    EXPECT_EQ(groupOf(behind)->remembered.totalPlanets, 0u);
    EXPECT_EQ(groupOf(behind)->ringColour.load(), blended);

    camera->setTarget({0, 0, -1});
    camera->render();
    const unsigned due = groupOf(behind)->nextFullUpdate;
    frame(1);
    ASSERT_TRUE(int(due - fakeNow) > 0) << "its throttle has not run out";
    EXPECT_FALSE(groupOf(behind)->walkOwed());
    EXPECT_EQ(groupOf(behind)->remembered.totalPlanets, 1u);
    EXPECT_EQ(groupOf(behind)->ringColour.load(), 0xC8FF0000u);
    setSystemWalkBudget(budgetBefore);
    camera->remove();
}

// An enemy warship arrives where the viewer holds a planet, out of the view and with no walks to spare: the update
// of the statistics alone makes the system glow and sends the warning.
TEST_F(RenderGroups, AnAttackOutOfTheViewWarnsWithoutAWalk)
{
    scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    const unsigned budgetBefore = setSystemWalkBudget(0);
    resetAttackWarningCooldown();
    appState.gameStarted.store(true);
    red->addEnemy(blue);
    solarSystem* attacked = addSystem({0, 0, -20000});
    addOwned(attacked, kindPlanet, red);
    present(attacked, red, 1, 0);
    attacked->tick(0);
    frame(1000);
    frame(1000);
    ASSERT_TRUE(groupOf(attacked)->walkOwed()) << "out of the view, its walks wait for the budget";
    addOwned(attacked, kindHulled, blue);
    present(attacked, blue, 0, 10);
    attacked->tick(0);
    frame(1000);
    appState.gameStarted.store(false);
    EXPECT_TRUE(groupOf(attacked)->walkOwed()) << "no walk";
    int warnings = 0;
    for (const empire::Message& m : red->getMessages())
        warnings += m.category == "war";
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(groupOf(attacked)->warning.warned);
    EXPECT_EQ(groupOf(attacked)->ringState()->glowColour, configSettings.cAttackGlowColor);
    setSystemWalkBudget(budgetBefore);
    camera->remove();
}

// Systems behind the camera whose throttle has run out read their statistics within the per-frame budget, those due
// longest first; the others stay due and come round in the next frames. A system in the view (beyond its children's
// reach, so it too reads only its statistics) reads them when due, outside the budget.
TEST_F(RenderGroups, OutOfTheViewStatisticsAreBoundedPerFrame)
{
    scene::ICameraSceneNode* camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, 0}, {0, 0, 1});
    camera->render();
    const unsigned walksBefore = setSystemWalkBudget(0);
    const unsigned statisticsBefore = setSystemStatisticsBudget(2);
    const float screenScaleBefore = renderState.orbitCamera.screenScale;
    renderState.orbitCamera.screenScale = 100.f; // a ship's mesh draws within 50 of it: far from 20,000 away
    std::vector<solarSystem*> behind;
    for (int i = 0; i < 5; ++i) {
        behind.push_back(addSystem({1000.f * float(i), 0, -20000}));
        addOwned(behind.back(), kindHulled, red);
    }
    solarSystem* ahead = addSystem({0, 0, 20000});
    addOwned(ahead, kindHulled, red);
    frame(1000); // every system's first walk, which measures the children's reach
    for (int i = 0; i < 2; ++i) {
        groupOf(ahead)->nextFullUpdate = 0;
        frame(1);
    }
    ASSERT_TRUE(groupOf(ahead)->walkOwed()) << "in the view but beyond its children's reach";
    // All due, the last system longest.
    for (size_t i = 0; i < behind.size(); ++i)
        groupOf(behind[i])->nextFullUpdate = fakeNow - 100u * unsigned(i + 1);
    const auto updatedNow = [](solarSystem* system) { return int(groupOf(system)->nextFullUpdate - fakeNow) > 0; };
    const struct {
        bool updated[5];
        unsigned statistics; // the one ahead, and those behind within the budget of two
    } rounds[] = {{{false, false, false, true, true}, 3},
                  {{false, true, true, true, true}, 3},
                  {{true, true, true, true, true}, 2}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(testing::Message() << "frame " << (&round - rounds));
        groupOf(ahead)->nextFullUpdate = 0;
        const unsigned long statistics0 = systemGroupStatisticsUpdates();
        frame(1);
        EXPECT_EQ(systemGroupStatisticsUpdates() - statistics0, round.statistics);
        EXPECT_TRUE(updatedNow(ahead));
        for (size_t i = 0; i < behind.size(); ++i)
            EXPECT_EQ(updatedNow(behind[i]), round.updated[i]) << "system " << i;
    }
    renderState.orbitCamera.screenScale = screenScaleBefore;
    setSystemStatisticsBudget(statisticsBefore);
    setSystemWalkBudget(walksBefore);
    camera->remove();
}

// Far systems whose children are drawn walk within their budget, those owed a walk longest first, and the others
// stay due: five far systems over a budget of two are all caught up in three frames. Near systems walk whenever
// their throttle runs out, whatever the budget: one a little way off (its throttle shorter than a frame here), and
// one with the camera inside, which is due every frame.
TEST_F(RenderGroups, FarSystemsWalkWithinTheirBudgetAndNearOnesEveryFrame)
{
    const unsigned budgetBefore = setSystemFarWalkBudget(2);
    std::vector<solarSystem*> far;
    for (int i = 0; i < 5; ++i) {
        far.push_back(addSystem({10000.f + 1000.f * float(i), 0, 0}));
        addOwned(far.back(), kindHulled, red);
    }
    solarSystem* nearby = addSystem({0, 0, 1500}); // 1,400 from its edge: a throttle of 19 ms, plus -1..+1
    solarSystem* around = addSystem({0, 50, 0});   // the camera inside
    for (solarSystem* system : {nearby, around})
        addOwned(system, kindHulled, red);
    const unsigned long walks0 = systemGroupFullUpdates();
    frame(1000);
    ASSERT_EQ(systemGroupFullUpdates() - walks0, 7u) << "a system's first walk waits for no budget";
    // All due, the last system longest; each waits at least 110 ms once walked, longer than the three frames.
    for (size_t i = 0; i < far.size(); ++i)
        groupOf(far[i])->nextFullUpdate = fakeNow - 100u * unsigned(i + 1);
    const auto walkedNow = [](solarSystem* system) { return int(groupOf(system)->nextFullUpdate - fakeNow) > 0; };
    const struct {
        bool walked[5]; // since the rounds began
        unsigned walks; // in the frame: the far ones within the budget, and the two near ones
    } rounds[] = {{{false, false, false, true, true}, 4},
                  {{false, true, true, true, true}, 4},
                  {{true, true, true, true, true}, 3}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(testing::Message() << "frame " << (&round - rounds));
        const unsigned long walks = systemGroupFullUpdates();
        frame(25);
        EXPECT_EQ(systemGroupFullUpdates() - walks, round.walks);
        for (size_t i = 0; i < far.size(); ++i)
            EXPECT_EQ(walkedNow(far[i]), round.walked[i]) << "system " << i;
        EXPECT_TRUE(walkedNow(nearby)) << "near: walked when its throttle ran out";
    }
    setSystemFarWalkBudget(budgetBefore);
}

// A processing thread ticks a system under its lock: the frame does not wait but leaves the system due, and a later
// frame updates it. One held for maxSystemLockSkips frames in a row is waited for at the next (urgently: the holder
// is asked to hand it over), so no system is left behind for ever.
TEST_F(RenderGroups, ABusySystemIsSkippedAndCaughtUpLater)
{
    const struct {
        const char* name;
        unsigned letGoAfter; // frames skipped before the holder lets go by itself (never: only when asked)
    } cases[] = {{"let go after two frames", 2}, {"held until a frame waits urgently", ~0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        solarSystem* system = addSystem({10000, 0, 0});
        addOwned(system, kindPlanet, red);
        present(system, red, 1, 0);
        frame(1000);
        ASSERT_EQ(groupOf(system)->remembered.totalPlanets, 1u);
        addOwned(system, kindPlanet, red); // what the next walk finds

        SystemLockable& lockable = *system;
        std::atomic<bool> taken{false}, letGo{false};
        qvtest::TestThread holder([&] {
            lockable.lock.lock();
            taken = true;
            EXPECT_TRUE(qvtest::waitUntil([&] { return letGo.load() || lockable.urgentWaiters.load() > 0; }));
            lockable.lock.unlock();
        });
        ASSERT_TRUE(qvtest::waitUntil([&] { return taken.load(); }));
        const unsigned long skips0 = systemGroupLockSkips(), walks0 = systemGroupFullUpdates();
        const unsigned skipped = std::min(c.letGoAfter, maxSystemLockSkips);
        for (unsigned i = 0; i < skipped; ++i) {
            groupOf(system)->nextFullUpdate = 0;
            frame(1000);
        }
        EXPECT_EQ(systemGroupLockSkips() - skips0, skipped);
        EXPECT_EQ(systemGroupFullUpdates() - walks0, 0u);
        EXPECT_EQ(groupOf(system)->remembered.totalPlanets, 1u) << "not updated while busy";
        EXPECT_FALSE(int(groupOf(system)->nextFullUpdate - fakeNow) > 0) << "still due";
        if (c.letGoAfter == skipped) {
            letGo = true;
            holder.join();
        }
        frame(1000); // takes the lock: free now, or after its hand-over
        holder.join();
        EXPECT_EQ(systemGroupLockSkips() - skips0, skipped);
        EXPECT_EQ(systemGroupFullUpdates() - walks0, 1u);
        EXPECT_EQ(groupOf(system)->remembered.totalPlanets, 2u);
        system->kill(true);
        frame(1000);
    }
}

} // namespace
