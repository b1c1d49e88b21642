// Picking by ray over the galaxy's group: it offers only the children the segment passes near (through its packed
// index of their places) and must find exactly what offering every child in order finds, also after objects move,
// leave, arrive or grow.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/render_group.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "tests/render/graphics_objects_fixture.h"
#include "universe/galaxy.h"

using namespace irr;

namespace {

class GalaxyPick : public qvtest::GraphicsObjects {
protected:
    // An object in deep space (the galaxy is its container) with a mesh of the given radius.
    generic_object* addDeepSpace(const core::vector3df& at, float radius)
    {
        auto* object = new qvtest::CountingObject();
        object->position = at;
        object->setParent(galaxy);
        gfxMesh* mesh = gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
        mesh->radius = radius;
        object->setGraphics(mesh);
        return object;
    }

    static RayPickQuery query(const core::vector3df& start, const core::vector3df& end)
    {
        RayPickQuery q;
        q.start = start;
        q.end = end;
        return q;
    }

    // The galaxy's pick as it was before the index: every child offered, in order.
    static RayPickQuery fullWalk(RayPickQuery q)
    {
        for (graphicsObject* child : viewedRenderGroup()->children)
            child->pickRay(q);
        return q;
    }

    static RayPickQuery picked(RayPickQuery q)
    {
        viewedRenderGroup()->pickRay(q);
        return q;
    }

    static graphicsObject* pick(const core::vector3df& start, const core::vector3df& end)
    {
        return picked(query(start, end)).best;
    }

    static void expectSame(const RayPickQuery& got, const RayPickQuery& want, const std::string& ray)
    {
        EXPECT_EQ(got.best, want.best) << ray;
        EXPECT_EQ(got.directHit, want.directHit) << ray;
        EXPECT_EQ(got.bestDistance, want.bestDistance) << ray;
        EXPECT_EQ(got.bestRatio, want.bestRatio) << ray;
    }
};

std::string describe(const RayPickQuery& q)
{
    std::ostringstream out;
    out << "(" << q.start.X << ", " << q.start.Y << ", " << q.start.Z << ") -> (" << q.end.X << ", " << q.end.Y
        << ", " << q.end.Z << ")";
    return out.str();
}

// A crowd in deep space (more than the galaxy updates every frame), two pairs of twins (same place and size: ties),
// objects in both systems; rays of a table and seeded random ones, with the camera near the systems (their objects
// are offered) and far from them (the systems are offered whole), and again after new objects joined deep space
// without a frame (offered though not yet indexed).
TEST_F(GalaxyPick, TheIndexedPickFindsWhatOfferingEveryChildFinds)
{
    std::mt19937 random(55);
    std::uniform_real_distribution<float> spread(-3000.f, 3000.f), height(-40.f, 40.f), size(0.5f, 8.f);
    for (int i = 0; i < 300; ++i)
        addDeepSpace({spread(random), height(random), spread(random)}, size(random));
    for (const core::vector3df& at : {core::vector3df(-500, 0, 200), core::vector3df(2500, 10, -700)}) {
        addDeepSpace(at, 4.f);
        addDeepSpace(at, 4.f);
    }
    for (solarSystem* system : systems)
        for (int i = 0; i < 20; ++i)
            addMesh(system, system->position + core::vector3df(spread(random) / 16, height(random) / 4, spread(random) / 16),
                    1.f + float(i % 3));
    frame();

    const RayPickQuery table[] = {
        query({-500, 2000, 200}, {-500, -2000, 200}),   // straight down through the first twins
        query({2500, 10, -5000}, {2500, 10, 5000}),     // along the second twins' row
        query({-5000, 0, 0}, {5000, 0, 0}),             // through both systems' centres
        query({-4000, 3000, -4000}, {4000, -3000, 4000}), // across the whole crowd
        query({0, 500, 0}, {0, 500, 0}),                // a point, not a segment
        query({-500, 0, 200}, {-500, 0, 200.5f}),       // starting inside a twin
        query({3000, 0, 3000}, {9000, 0, 9000}),        // pointing away from everything
        query({1000, 9000, 0}, {1000, -9000, 0}),       // down through the second system
        query({-3500, 60, 0}, {3500, 60, 0}),           // grazing above the crowd: near misses only
    };
    auto compareAll = [&](const char* phase) {
        SCOPED_TRACE(phase);
        int found = 0;
        for (const RayPickQuery& ray : table) {
            expectSame(picked(ray), fullWalk(ray), describe(ray));
            found += fullWalk(ray).best != nullptr;
        }
        // Down through every object of the systems, and slanting through every fifth one in deep space.
        for (solarSystem* system : systems)
            for (graphicsObject* child : groupOf(system)->children) {
                const core::vector3df at = child->getNode()->getAbsolutePosition();
                const RayPickQuery ray = query(at + core::vector3df(0, 3000, 0), at - core::vector3df(0, 3000, 0));
                expectSame(picked(ray), fullWalk(ray), describe(ray));
            }
        const auto& children = viewedRenderGroup()->children;
        for (size_t i = systems.size(); i < children.size(); i += 5) {
            const core::vector3df at = children[i]->getNode()->getAbsolutePosition();
            const RayPickQuery ray = query(at + core::vector3df(-900, 2000, 300), at - core::vector3df(-900, 2000, 300));
            expectSame(picked(ray), fullWalk(ray), describe(ray));
        }
        std::mt19937 rays(46);
        for (int n = 0; n < 400; ++n) {
            const RayPickQuery ray = query({spread(rays), 2000.f + spread(rays), spread(rays)},
                                           {spread(rays), height(rays) * 10, spread(rays)});
            expectSame(picked(ray), fullWalk(ray), describe(ray));
            found += fullWalk(ray).best != nullptr;
        }
        EXPECT_GT(found, 20) << "rays met objects";
    };
    compareAll("camera near the systems");
    renderState.orbitCamera.position = {0, 200000, 0};
    compareAll("camera far from the systems");
    renderState.orbitCamera.position = {0, 0, 0};
    for (int i = 0; i < 40; ++i)
        addDeepSpace({spread(random), height(random), spread(random)}, size(random));
    compareAll("objects added since the index was made");
    frame();
    compareAll("after the next frame");
}

// Two direct hits at the same distance from the ray's start: the one offered first (the earlier child) is kept,
// also when the index keeps them apart (the crowd around them spans the galaxy's plane symmetrically, so a column
// boundary runs between them).
TEST_F(GalaxyPick, OfTwoHitsAtTheSameDistanceTheEarlierChildWins)
{
    for (int i = 0; i < 200; ++i) {
        const float along = -4000.f + 8000.f * float(i % 50) / 49.f;
        const core::vector3df ring[] = {{along, 0, -4000}, {along, 0, 4000}, {-4000, 0, along}, {4000, 0, along}};
        addDeepSpace(ring[i / 50], 1.f);
    }
    generic_object* first = addDeepSpace({400, 0, 2000}, 500.f);
    addDeepSpace({-400, 0, 2000}, 500.f);
    frame();
    const RayPickQuery ray = query({0, 1000, 2000}, {0, -1000, 2000});
    expectSame(picked(ray), fullWalk(ray), describe(ray));
    EXPECT_EQ(picked(ray).best, first->getGraphics());
    EXPECT_TRUE(picked(ray).directHit);
}

// An object that holds others (nothing in the game does, but any object may) cannot say how far they reach: it is
// offered to every ray, and what it holds is found wherever it lies.
TEST_F(GalaxyPick, AnObjectHoldingOthersIsOfferedToEveryRay)
{
    graphicsObject* holder = sceneGraphics(addDeepSpace({-3000, 0, 0}, 1.f)->getGraphics());
    graphicsObject* held = sceneGraphics(addMesh(systems[1], {1050, 0, 0}, 5.f)->getGraphics());
    frame();
    setRenderGroup(held, nullptr);
    held->grab();
    holder->children.push_back(held);
    const RayPickQuery ray = query({1050, 1000, 0}, {1050, -1000, 0});
    expectSame(picked(ray), fullWalk(ray), describe(ray));
    EXPECT_EQ(picked(ray).best, held);
    holder->children.pop_back();
    releaseGraphicsObject(held);
}

// An object that moved through deep space is found where it is now, not where the index saw it.
TEST_F(GalaxyPick, AMovedObjectIsFoundAtItsNewPlace)
{
    generic_object* mover = addDeepSpace({5000, 0, 0}, 5.f);
    for (int i = 0; i < 150; ++i)
        addDeepSpace({-6000.f + float(i) * 10, 0, 3000}, 1.f);
    frame();
    ASSERT_EQ(pick({5000, 1000, 0}, {5000, -1000, 0}), mover->getGraphics());

    mover->position = {5000, 0, 800};
    mover->publishMotion();
    setGameTime(1); // the game went on: meshes are placed again
    frame();
    ASSERT_EQ(fullWalk(query({5000, 1000, 800}, {5000, -1000, 800})).best, mover->getGraphics());
    EXPECT_EQ(pick({5000, 1000, 800}, {5000, -1000, 800}), mover->getGraphics());
    EXPECT_EQ(pick({5000, 1000, 0}, {5000, -1000, 0}), nullptr);
}

// One child leaves the galaxy's list and another joins it at the end: the list is as long as before, and its last
// place now holds an object somewhere else.
TEST_F(GalaxyPick, AChildThatTookALeaversPlaceIsFound)
{
    addDeepSpace({-2000, 0, 0}, 5.f);
    generic_object* leaver = addDeepSpace({2000, 0, 0}, 5.f);
    generic_object* joiner = addMesh(systems[0], {40, 0, 60}, 3.f);
    frame();
    ASSERT_EQ(pick({2000, 1000, 0}, {2000, -1000, 0}), leaver->getGraphics());
    const size_t length = viewedRenderGroup()->children.size();

    setRenderGroup(sceneGraphics(leaver->getGraphics()), groupOf(systems[1]));
    setRenderGroup(sceneGraphics(joiner->getGraphics()), viewedRenderGroup());
    ASSERT_EQ(viewedRenderGroup()->children.size(), length);
    ASSERT_EQ(viewedRenderGroup()->children.back(), joiner->getGraphics());
    EXPECT_EQ(pick({40, 1000, 60}, {40, -1000, 60}), joiner->getGraphics());
}

// A system that grows reaches farther: from afar it is picked whole within its new radius.
TEST_F(GalaxyPick, AGrownSystemIsPickedWithinItsNewRadius)
{
    renderState.orbitCamera.position = {0, 200000, 0};
    frame();
    const core::vector3df start(1800, 0, -2000), end(1800, 0, 2000); // 800 beside the second system's centre
    ASSERT_EQ(pick(start, end), nullptr);
    systems[1]->radius = 1000.f;
    graphicsLink->resizeSystemGraphics(systems[1]);
    EXPECT_EQ(pick(start, end), systems[1]->getGraphics());
}

} // namespace
