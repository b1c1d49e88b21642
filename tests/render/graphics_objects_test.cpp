// Graphics objects over real universe objects on the null driver: their lifecycle, render-group membership, the
// draw distance and picking.
#include <gtest/gtest.h>

#include "render/objects/gfx_mesh.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"

using namespace irr;

namespace {

class GraphicsObjects : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        registerThreadRandom();
        galaxyTearingDown.store(false);
        setGameTime(0);
        ASSERT_EQ(registeredObjectCount(), 0u);
        loadGraphicsResources();
        loadBuiltInSpheres();
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        galaxy = new objGalaxy();
        graphicsLink->createSystemGraphics(galaxy);
        for (float x : {0.f, 1000.f}) {
            auto* system = new solarSystem();
            system->radius = 100.f;
            system->position = {x, 0, 0};
            system->setParent(galaxy);
            graphicsLink->createSystemGraphics(system);
            systems.push_back(system);
        }
        orbitCamera.position = {0, 0, 0};
        orbitCamera.screenScale = 1e9f; // every mesh near enough to be drawn, so the distance rule decides
    }
    void TearDown() override
    {
        galaxyTearingDown.store(true);
        galaxy->kill(true);
        galaxyTearingDown.store(false);
        EXPECT_EQ(viewedRenderGroup(), nullptr) << "the galaxy's group went with it";
        EXPECT_EQ(registeredObjectCount(), 0u) << "an object outlived its test";
        clearObjectRegistry();
        graphicsLink.install(previousLink);
        RenderTest::TearDown();
    }

    // An object in the system with a mesh of the given radius; the world and the graphics field hold it.
    generic_object* addMesh(solarSystem* system, const core::vector3df& at, float radius)
    {
        auto* object = new qvtest::CountingObject();
        object->position = at;
        object->setParent(system);
        gfxMesh* mesh = gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
        mesh->radius = radius;
        object->setGraphics(mesh);
        return object;
    }
    static gfxMesh& meshOf(generic_object* object) { return *static_cast<gfxMesh*>(object->getGraphics()); }
    static renderGroup* groupOf(solarSystem* system) { return static_cast<renderGroup*>(system->getGraphics()); }
    static void frame() { viewedRenderGroup()->update(); }

    objGalaxy* galaxy = nullptr;
    std::vector<solarSystem*> systems;
    GraphicsLink* previousLink = nullptr;
};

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
    graphicsObject* g = object->getGraphics();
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
        debugInfo.store(debug);
        generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
        object->name = L"Probe";
        qvtest::LogCapture log;
        object->kill(true);
        frame();
        EXPECT_EQ(log.text().find("Deleting graphics object for 'Probe'") != std::string::npos, debug) << log.text();
    }
    debugInfo.store(false);
}

// Docking hides the node; the undocked object rejoins a group through the queue, applied by the frame.
TEST_F(GraphicsObjects, DockedObjectsHideAndRejoinAGroupThroughTheQueue)
{
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    gfxMesh& mesh = meshOf(object);
    graphicsLink->setVisible(&mesh, false);
    frame();
    EXPECT_FALSE(mesh.getNode()->isVisible());
    EXPECT_EQ(mesh.hiddenBits(), hideDocked);

    graphicsLink->attachToGroup(groupOf(systems[1]), &mesh);
    EXPECT_EQ(mesh.group, groupOf(systems[0])) << "nothing moves before the frame applies the queue";
    applyGroupMoves();
    EXPECT_EQ(mesh.group, groupOf(systems[1]));
    EXPECT_EQ(mesh.getNode()->getParent(), groupOf(systems[1])->getNode());
    EXPECT_EQ(std::count(groupOf(systems[0])->children.begin(), groupOf(systems[0])->children.end(), &mesh), 0);
    graphicsLink->setVisible(&mesh, true);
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

} // namespace
