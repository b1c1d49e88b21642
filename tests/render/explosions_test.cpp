// Explosions of graphics objects with the session's particle generator: planets, dying meshes, stars and
// particles started on a mesh.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include "app/app_state.h"
#include "design/effects/effector_def.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/named_values.h"
#include "render/effects/internal/effect_particles.h"
#include "render/objects/internal/star_node.h"
#include "render/particles/internal/effect_particles.h"
#include "render/particles/internal/object_explosions.h"
#include "render/particles/particle_session.h"
#include "render/particles/internal/particle_stages.h"
#include "render/particles/internal/special_fx.h"
#include "render/render_state.h"
#include "tests/render/graphics_objects_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

// Runs particle systems through their life: started on a mesh, aged by frames against a set game
// time, then ended with the mesh, handed to a detached list or drained by hand. The fixture loads
// two small systems into the session's generator, and the tests judge the outcome by counts: the
// mesh's own list, the detached list, the hits waiting to land and the generator's live systems
// and particles. The generator must exist before a particle file is loaded or anything starts.
// Render settings, the started flag and the clock are shared state, so tests set them just before
// the step that depends on them.
class Explosions : public qvtest::GraphicsObjects {
protected:
    void SetUp() override
    {
        GraphicsObjects::SetUp();
        // A fixed seed makes random emission repeat from run to run.
        mtSeed(threadRandom(), 5);
        startParticleGenerator();
        fetchParticleMaterials();
        ASSERT_NE(renderState.particleGenerator, nullptr);
        // The planet system emits its particles in one burst of 10, so half a second into its
        // two-second life each near system accounts for exactly 10 live particles. The particle
        // counts below rest on this.
        write("Particles/test.spr", "ParticleSystem: planet_explode\nEmitter: a\nBurst: 10\nLife: 2\nEndParticleSystem\n"
                                    "ParticleSystem: star_explode\nEmitter: a\nRate: 10\nLife: 1\nEndParticleSystem\n");
        loadParticleFile("Particles/test.spr");
        // The copy must be taken before the next line changes the shared settings, because
        // TearDown writes it back for later tests.
        saved = renderState.specialEffects;
        renderState.specialEffects.planetExplosion.duration = 1.f;
    }
    void TearDown() override
    {
        renderState.specialEffects = saved;
        GraphicsObjects::TearDown();
        // The generator outlives the base fixture's teardown, so graphics that go there still find
        // it. The star test has already ended it by then, so this call must also work when there
        // is no generator left.
        endParticleGenerator();
        EXPECT_EQ(renderState.particleGenerator, nullptr);
    }
    // Counts systems wherever they are held, on a mesh or on the detached list. It reads through
    // the generator pointer, so it can't be used once endParticleGenerator has cleared that.
    unsigned liveSystems() const { return renderState.particleGenerator->statistics().liveSystems; }

    SpecialEffects saved;
};

TEST_F(Explosions, APlanetExplosionRunsWithItsMesh)
{
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 2.f);
    frame();
    meshOf(object).addObjectParticles();
    ASSERT_EQ(meshOf(object).getParticleSystems().size(), 1u);
    // Half a second is past the burst but well inside the life of 2, so none of the 10 particles
    // has expired when they are counted.
    setGameTime(0.5);
    frame();
    EXPECT_EQ(renderState.particleGenerator->statistics().liveParticles, 10u) << "near: the burst came";
    object->kill(true);
    frame();
    EXPECT_EQ(liveSystems(), 0u) << "a silent death ends its systems at once";
    EXPECT_EQ(detachedParticleCount(), 0u);
}

// A death in a running game that is not silent and of a shown mesh hands the systems on; any other ends them.
TEST_F(Explosions, ADyingMeshHandsItsSystemsToTheDyingList)
{
    // The first row meets each condition for a handover; every later row breaks exactly one of
    // them, so a failure points at the condition that is ignored.
    const struct {
        bool running, silent, hidden;
        unsigned detached;
    } cases[] = {
        {true, false, false, 1}, {false, false, false, 0}, {true, true, false, 0}, {true, false, true, 0},
    };
    for (const auto& c : cases) {
        generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
        frame();
        meshOf(object).addObjectParticles();
        if (c.hidden)
            meshOf(object).setHidden(false, hideUnseen);
        // The flag is up just for the removal, so building the mesh and the later kill run as they
        // would outside a game.
        appState.gameStarted.store(c.running);
        // The graphics are removed while the object itself lives on, which lets the checks below
        // still ask the mesh for its list. The object is killed afterwards.
        meshOf(object).remove(c.silent);
        appState.gameStarted.store(false);
        EXPECT_EQ(detachedParticleCount(), c.detached) << c.running << c.silent << c.hidden;
        // With the mesh's list empty, the live systems are exactly the detached ones: a system is
        // either handed on or ended, never left running without a holder.
        EXPECT_EQ(liveSystems(), c.detached);
        EXPECT_TRUE(meshOf(object).getParticleSystems().empty());
        object->kill(true);
        frame();
        // Detached systems are advanced by hand here. A hundred steps of 0.1 make 10 seconds,
        // ample for a life of 2, and the bound turns a system that never ends into a failed check
        // instead of a hang.
        for (int step = 0; step < 100 && detachedParticleCount() > 0; ++step)
            advanceDetachedParticles(0.1f);
        EXPECT_EQ(liveSystems(), 0u) << "the dying list drained";
    }
}

TEST_F(Explosions, AStarBurstsWithAFlashThatGoesByItself)
{
    auto* star = new qvtest::CountingObject();
    star->radius = 2.f;
    star->setParent(systems[0]);
    graphicsLink->createStarGraphics(star, 0xFFFFCC00, 1.f);
    // Counted after the star's graphics exist, so its own light is included. One light going and
    // one coming then leaves the number unchanged, which is what the later comparison expects.
    const u32 lightsBefore = [&] {
        core::array<scene::ISceneNode*> lights;
        device->getSceneManager()->getSceneNodesFromType(scene::ESNT_LIGHT, lights);
        return lights.size();
    }();
    appState.gameStarted.store(true);
    star->getGraphics()->remove(false);
    appState.gameStarted.store(false);
    EXPECT_EQ(detachedParticleCount(), 1u) << "free of the star";
    core::array<scene::ISceneNode*> lights;
    device->getSceneManager()->getSceneNodesFromType(scene::ESNT_LIGHT, lights);
    ASSERT_EQ(lights.size(), lightsBefore) << "the star's own light went, the flash came";
    // The cast holds because the array was filled with light nodes alone. Taking the last entry
    // relies on the new flash coming after older lights in the scene's order.
    scene::ILightSceneNode* flash = static_cast<scene::ILightSceneNode*>(lights[lights.size() - 1]);
    // The star's red is 0xFF, about 1 as a light colour, so a value above 100 can't come from an
    // ordinary star light.
    EXPECT_GT(flash->getLightData().DiffuseColor.r, 100.f) << "a thousand times the star's light";
    EXPECT_FALSE(flash->getAnimators().empty()) << "it takes itself out of the scene";
    star->getGraphics()->remove(false);
    EXPECT_EQ(detachedParticleCount(), 1u) << "a second removal does nothing";
    star->kill(true);
    frame();
    endParticleGenerator(); // stops the detached system before the fixture looks for leaks
}

// A system started on a mesh follows it through a chain of stages, and a far mesh's systems only age.
TEST_F(Explosions, ParticlesOnAMeshFollowItsNode)
{
    generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
    frame();
    gfxMesh& mesh = meshOf(object);
    auto* stage = new HitOffset({0, 0, 1}, &mesh, 1.f);
    startOnMesh(&mesh, L"planet_explode", 1.f, stage, 0);
    // The new stage starts with one reference, which belongs to the test. It is given back whether
    // or not a system started, so startOnMesh has to take its own if it keeps the stage.
    stage->drop();
    ASSERT_EQ(mesh.getParticleSystems().size(), 1u);
    startOnMesh(&mesh, L"", 1.f, stage = new HitOffset({}, &mesh, 1.f), 0);
    stage->drop();
    EXPECT_EQ(mesh.getParticleSystems().size(), 1u) << "no name, no system";
    renderState.orbitCamera.screenScale = 1.f; // far: relative distance about 5
    // The same moment at which the near planet above had its 10 particles, so a count of zero here
    // comes from the distance and not from the time.
    setGameTime(0.5);
    frame();
    EXPECT_EQ(renderState.particleGenerator->statistics().liveParticles, 0u) << "far: nothing emitted";
    object->kill(true);
    frame();
    EXPECT_EQ(liveSystems(), 0u);
}

// An effector's fire stays with the source, its hit with the target; an empty name starts nothing.
TEST_F(Explosions, FireAndHitsStartOnTheirMeshes)
{
    generic_object* a = addMesh(systems[0], {5, 0, 0}, 1.f);
    generic_object* b = addMesh(systems[0], {-5, 0, 0}, 2.f);
    frame();
    gfxMesh& source = meshOf(a);
    gfxMesh& target = meshOf(b);
    const core::vector3df muzzle(0, 0, 1);
    startFireParticles(&source, &target, L"planet_explode", 1.f, &muzzle);
    startFireParticles(&source, &target, L"planet_explode", 1.f, nullptr);
    startHitParticles(&source, &target, L"planet_explode", 1.f, nullptr);
    startHitParticles(&source, &target, L"", 1.f, nullptr);
    startAreaParticles(&source, L"planet_explode", 1.f, 0.f);
    // Two fires, with and without a muzzle point, and the area effect sit on the source; the named
    // hit alone sits on the target.
    EXPECT_EQ(source.getParticleSystems().size(), 3u);
    EXPECT_EQ(target.getParticleSystems().size(), 1u);
    setGameTime(0.5);
    frame();
    // Four systems with a burst of 10 each.
    EXPECT_EQ(renderState.particleGenerator->statistics().liveParticles, 40u) << "each burst came";
    a->kill(true);
    b->kill(true);
    frame();
    EXPECT_EQ(liveSystems(), 0u);
}

// A projectile's sparks wait for it to land (device times, which may wrap), earliest first, and only on a target
// still there; a hit without a flight shows at once.
TEST_F(Explosions, ProjectileHitsWaitForTheirLanding)
{
    effector_gfx gfx;
    gfx.hitGfx = L"planet_explode";
    const struct {
        const char* what;
        // Near the wrap, the half-second shot lands at 0xFFFFFF00 + 500, which wraps to 244. At
        // the check 250 ms in, the clock reads 0xFFFFFFFA, so a plain "now >= landing" would start
        // that shot too early.
        u32 now;
    } clocks[] = {{"mid-run", 1000}, {"about to wrap", 0xFFFFFF00u}};
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.what);
        generic_object* a = addMesh(systems[0], {5, 0, 0}, 1.f);
        generic_object* b = addMesh(systems[0], {-5, 0, 0}, 2.f);
        generic_object* doomed = addMesh(systems[0], {0, 5, 0}, 1.f);
        frame();
        gfxMesh& target = meshOf(b);
        // Flights are in seconds and the clock in milliseconds, so these land 500 and 250 after
        // now. The slower one is added first, so landing order can't simply follow the order of
        // adding.
        addHitParticles(gfx, &meshOf(a), &target, {-5, 0, 2}, 0.5f, c.now);
        addHitParticles(gfx, &meshOf(a), &target, {-5, 0, 2}, 0.25f, c.now);
        addHitParticles(gfx, &meshOf(a), &meshOf(doomed), {0, 5, 1}, 0.25f, c.now);
        EXPECT_EQ(pendingHitCount(), 3u);
        EXPECT_TRUE(target.getParticleSystems().empty()) << "nothing before the landing";
        // One millisecond short of the quicker flight.
        startLandedHits(c.now + 249);
        EXPECT_EQ(pendingHitCount(), 3u);
        // The target goes while its hit is still waiting; the frame lets the kill take effect
        // before the landing time is reached.
        doomed->kill(true);
        frame();
        startLandedHits(c.now + 250);
        EXPECT_EQ(target.getParticleSystems().size(), 1u) << "the quicker shot landed";
        EXPECT_EQ(pendingHitCount(), 1u) << "and the one on the destroyed ship was dropped";
        startLandedHits(c.now + 600);
        EXPECT_EQ(target.getParticleSystems().size(), 2u);
        EXPECT_EQ(pendingHitCount(), 0u);
        addHitParticles(gfx, &meshOf(a), &target, {-5, 0, 2}, 0.f, c.now);
        EXPECT_EQ(target.getParticleSystems().size(), 3u) << "no flight: at once";
        // This hit is cleared while still in flight, so it never becomes a system.
        addHitParticles(gfx, &meshOf(a), &target, {-5, 0, 2}, 1.f, c.now);
        clearPendingHits();
        EXPECT_EQ(pendingHitCount(), 0u);
        a->kill(true);
        b->kill(true);
        frame();
    }
    EXPECT_EQ(liveSystems(), 0u);
}

// A subsystem blown apart on a near ship or planet shows its definition's explosion on the mesh, at a point toward
// the layout's angle or around the planet, or at the centre when the definition says so; far away, or with no
// such system defined, nothing starts.
TEST_F(Explosions, SubsystemExplosionsShowOnNearMeshes)
{
    const struct {
        const char* what;
        const char* explosion;
        bool centered, planet, far;
        size_t systems;
    } cases[] = {
        {"a ship's part", "planet_explode", false, false, false, 1},
        {"a centred part", "planet_explode", true, false, false, 1},
        {"a planet's building", "planet_explode", false, true, false, 1},
        {"a centred building", "planet_explode", true, true, false, 1},
        {"a far ship", "planet_explode", false, false, true, 0},
        {"a far planet", "planet_explode", false, true, true, 0},
        {"an undefined system", "no_such_system", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SubSystemDef def;
        def.explosion = c.explosion;
        def.explosionCentered = c.centered;
        NameSpaces spaces;
        const subSystem part(def, spaces);
        // Relative distance is distance over scale times radius: 5 / (1 x 1) = 5 counts as far,
        // while 5 / 1e9 is practically zero and counts as near.
        renderState.orbitCamera.screenScale = c.far ? 1.f : 1e9f; // far: relative distance about 5
        generic_object* object = addMesh(systems[0], {5, 0, 0}, 1.f);
        frame();
        frame(); // the group measures its new member's distance
        gfxMesh& mesh = meshOf(object);
        if (c.planet)
            attachPlanetParticles(&mesh, &part);
        else
            attachShipParticles(&mesh, &part, 0.5f, 0.25f);
        EXPECT_EQ(mesh.getParticleSystems().size(), c.systems) << "relative distance " << mesh.relativeDistance;
        // Both calls must return without touching the count, in the far rows as well as the near
        // ones.
        attachShipParticles(&mesh, nullptr, 0, 0);
        attachPlanetParticles(nullptr, &part);
        EXPECT_EQ(mesh.getParticleSystems().size(), c.systems) << "no part or no mesh: nothing";
        object->kill(true);
        frame();
    }
    EXPECT_EQ(liveSystems(), 0u);
}

} // namespace
