// Particle stages (hit offsets, random spheres, chains of flags and frames), the material fetcher and the special
// effects file.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cmath>

#include "foundation/random.h"
#include "render/particles/internal/CParticleSystem.h"
#include "render/particles/internal/particle_stages.h"
#include "render/particles/internal/resource_fetcher.h"
#include "render/particles/internal/special_fx.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

// Stage tests build plain local objects and read them back through getters, flags or a resolved
// frame, with no device. The material and special effects tests run on RenderTest, which makes a
// temporary folder the working folder, so a descriptor written there opens by the same relative
// path. Both reach their results through the global renderState, so the SpecialFX fixture resets
// the effects before a test and puts them back afterwards.
TEST(HitOffsetStage, FacesAlongItsOffset)
{
    const struct {
        core::vector3df offset, rotation;
    } cases[] = {
        {{0, 0, 5}, {0, 0, 0}},
        {{5, 0, 0}, {0, 90, 0}}, // +Z turned onto +X
        {{0, 0, 0}, {0, 0, 0}},  // no direction: no turn
    };
    // The angles are in degrees and come out of float trigonometry, hence the tolerance; the scale
    // is the constructor's single number on all three axes, whatever the offset.
    for (const auto& c : cases) {
        HitOffset stage(c.offset, nullptr, 2.f);
        core::vector3df got, scale;
        stage.getRotation(got);
        stage.getScale(scale);
        EXPECT_TRUE(got.equals(c.rotation, 1e-3f)) << got.X << "," << got.Y << "," << got.Z;
        EXPECT_EQ(scale, core::vector3df(2, 2, 2));
    }
}

// The rotation, applied as the engine applies a node's rotation, turns +Z onto the offset's direction.
TEST(HitOffsetStage, ItsRotationTurnsForwardOntoTheOffset)
{
    // The offsets include straight down, where the horizontal part is zero and gives no heading,
    // and straight back, a half turn from +Z.
    for (const core::vector3df& offset : {core::vector3df(1, 2, 3), core::vector3df(-4, 0.5f, -1),
                                         core::vector3df(0, -3, 0), core::vector3df(0, 0, -2)}) {
        core::matrix4 turn;
        turn.setRotationDegrees(hitRotation(offset));
        core::vector3df forward(0, 0, 1);
        turn.rotateVect(forward);
        // Compares directions, not angles, since different angle triples can give the same turn.
        // The offset is copied because normalize changes its vector in place: (1,2,3) becomes
        // about (0.27, 0.53, 0.80).
        EXPECT_TRUE(forward.equals(core::vector3df(offset).normalize(), 1e-4f))
            << offset.X << "," << offset.Y << "," << offset.Z;
    }
}

TEST(RandomSphere, PointsLieBetweenTheRadii)
{
    // The checks that the shell is reached depend on the points drawn, so a fixed seed keeps them
    // repeatable.
    mtSeed(threadRandom(), 11);
    // The first argument must not shift the positions: (100,100,100) is about 173 from the origin,
    // so adding it would put every point at least 123 away, beyond the outer radius of 50.
    RandomSphereStage stage({100, 100, 100}, 11.f, 50.f);
    float nearest = 1e9f, farthest = 0;
    for (int i = 0; i < 5000; ++i) {
        core::vector3df p;
        stage.getPosition(p);
        nearest = std::min(nearest, p.getLength());
        farthest = std::max(farthest, p.getLength());
    }
    EXPECT_GE(nearest, 11.f - 1e-3f);
    EXPECT_LE(farthest, 50.f + 1e-3f);
    // With points spread evenly by volume, about 0.7% of the shell lies below 13, some 35 of the
    // 5000.
    EXPECT_LT(nearest, 13.f) << "the whole shell is reached";
    EXPECT_GT(farthest, 48.f);
}

// A stage that stays where it started.
class Anchored : public ps::IParticleStage {
public:
    bool firstFlag() const override { return false; }
};

// The first flag comes from the innermost stage, so an anchored one turns it off for both outer
// stages. The second flag differs: the hit stage answers true by itself, with or without an inner
// stage.
TEST(StageChains, FlagsPassThroughInnerStages)
{
    const struct {
        const char* what;
        bool innerAnchored;
        bool withInner;
        bool first, second;
    } cases[] = {
        {"alone", false, false, true, false},
        {"inside a following stage", false, true, true, false},
        {"inside an anchored stage", true, true, false, false},
    };
    for (const auto& c : cases) {
        ps::CCustomParticleStage custom;
        HitOffset hit({1, 0, 0}, nullptr, 1.f);
        if (c.withInner) {
            // The cast gives both branches of the conditional a common pointer type.
            ps::IParticleStage* inner = c.innerAnchored ? static_cast<ps::IParticleStage*>(new Anchored)
                                                        : new ps::CCustomParticleStage;
            custom.setInnerStage(inner);
            hit.setInnerStage(inner);
            // Gives up the test's own reference. The flags below are still read through the inner
            // stage, so both outer stages must hold references of their own.
            inner->drop();
        }
        EXPECT_EQ(custom.firstFlag(), c.first) << c.what;
        EXPECT_EQ(custom.secondFlag(), c.second) << c.what;
        EXPECT_EQ(hit.firstFlag(), c.first) << c.what;
        EXPECT_TRUE(hit.secondFlag()) << c.what << ": a hit always emits along its direction";
    }
}

// An offset in an inner stage's model space lands where that stage's transformation puts it.
TEST(StageChains, AnOuterOffsetIsPlacedInTheInnerFrame)
{
    auto* inner = new ps::CCustomParticleStage;
    inner->position.set(10, 0, 0);
    inner->rotation.set(0, 90, 0);
    inner->scale.set(3, 3, 3);
    inner->velocity.set(1, 0, 0);
    HitOffset outer({0, 0, 2}, nullptr, 0.5f);
    outer.setInnerStage(inner);
    inner->drop();
    // The offset (0,0,2) is scaled by 3 to (0,0,6), turned by 90 degrees about Y to (6,0,0), then
    // moved by (10,0,0) to (16,0,0). The scales multiply: 0.5 * 3 = 1.5.
    const ps::StageFrame frame = ps::resolveStage(outer);
    EXPECT_TRUE(frame.position.equals(core::vector3df(16, 0, 0), 1e-4f))
        << frame.position.X << "," << frame.position.Y << "," << frame.position.Z;
    EXPECT_FLOAT_EQ(frame.scale, 1.5f);
    // The inner velocity passes through as it is; the inner rotation would have turned it to -Z
    // and the scale tripled it.
    EXPECT_EQ(frame.velocity, core::vector3df(1, 0, 0));
}

class MaterialFetcher : public qvtest::RenderTest {};

TEST_F(MaterialFetcher, KnownNamesAreCopiedAndOthersGiveTheErrorMaterial)
{
    // Paired with the unloadGraphicsResources call in the base fixture's teardown.
    loadGraphicsResources();
    write("Materials/materials.txt", "Material: spark\nRenderMode: Add\nFlagOff: Lighting\n");
    loadMaterialDescriptors("Materials/materials.txt");
    video::SMaterial got;
    EXPECT_TRUE(renderState.particleMaterialFetcher.requestMaterial(L"spark", got));
    EXPECT_EQ(got.MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_FALSE(got.Lighting);
    // Reuses the material still filled from "spark": an unknown name answers false, yet must
    // overwrite it with the error material.
    EXPECT_FALSE(renderState.particleMaterialFetcher.requestMaterial(L"smoke", got));
    EXPECT_EQ(got.getTexture(0), renderState.resources.errorTexture);
}

class SpecialFX : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        saved = renderState.specialEffects;
        // Starts from the defaults the table below relies on: "planet_explode" with 0 seconds and
        // "star_explode" with 15.
        renderState.specialEffects = SpecialEffects();
    }
    void TearDown() override
    {
        renderState.specialEffects = saved;
        RenderTest::TearDown();
    }
    SpecialEffects saved;
};

TEST_F(SpecialFX, LinesSetTheExplosions)
{
    // A planet line without a duration sets 3 seconds, not the default 0. A rejected duration
    // still leaves the new name in place, keys are case-sensitive, a third field is ignored, and a
    // line without a colon is skipped silently. A null log means that nothing may be reported.
    const struct {
        const char* file;
        const wchar_t* planet;
        float planetSeconds;
        const wchar_t* star;
        float starSeconds;
        const char* log;
    } cases[] = {
        {"StarExplosion: nova\n", L"planet_explode", 0.f, L"nova", 15.f, nullptr},
        {"PlanetExplosion: burst\n", L"burst", 3.f, L"star_explode", 15.f, nullptr},
        {"PlanetExplosion: burst,7.5,ignored\n", L"burst", 7.5f, L"star_explode", 15.f, nullptr},
        // A blank before the number reads 0: reported, and the duration before it stays.
        {"StarExplosion: nova, 5\n", L"planet_explode", 0.f, L"nova", 15.f,
         "SpecialFX.txt(1) error FX002: Duration ' 5' too short (<= 0 seconds)\n"},
        {"StarExplosion: nova,-2\n", L"planet_explode", 0.f, L"nova", 15.f,
         "SpecialFX.txt(1) error FX002: Duration '-2' too short (<= 0 seconds)\n"},
        {"planetexplosion: burst\n", L"planet_explode", 0.f, L"star_explode", 15.f,
         "SpecialFX.txt(1) error FX001: Unrecognized key 'planetexplosion'\n"},
        {"no colon\nPlanetExplosion: a,2\nPlanetExplosion: b,4 // the last counts\n", L"b", 4.f, L"star_explode",
         15.f, nullptr},
    };
    for (const auto& c : cases) {
        // The loader changes only the explosions a file names, so values from the previous case
        // would otherwise remain.
        renderState.specialEffects = SpecialEffects();
        write("SpecialFX.txt", c.file);
        // A fresh capture per case, opened before the load, keeps the messages of different cases
        // apart.
        qvtest::LogCapture log;
        loadSpecialFX("SpecialFX.txt");
        EXPECT_EQ(renderState.specialEffects.planetExplosion.name, c.planet) << c.file;
        EXPECT_FLOAT_EQ(renderState.specialEffects.planetExplosion.duration, c.planetSeconds) << c.file;
        EXPECT_EQ(renderState.specialEffects.starExplosion.name, c.star) << c.file;
        EXPECT_FLOAT_EQ(renderState.specialEffects.starExplosion.duration, c.starSeconds) << c.file;
        // Null is turned into an empty string because the captured text can't be compared with a
        // null pointer.
        EXPECT_EQ(log.text(), c.log ? c.log : "") << c.file;
    }
}

TEST_F(SpecialFX, AMissingFileIsReportedAndChangesNothing)
{
    // Values unlike the defaults, so that a loader resetting the effects before opening the file
    // would be noticed.
    renderState.specialEffects.planetExplosion = {L"kept", 2.f};
    qvtest::LogCapture log;
    // An empty path is reported like a missing file, and the two messages must appear in the order
    // of the calls.
    loadSpecialFX("");
    loadSpecialFX("nowhere/SpecialFX.txt");
    EXPECT_EQ(renderState.specialEffects.planetExplosion.name, L"kept");
    EXPECT_EQ(log.text(), "Unable to open Special FX descriptor file ''\n"
                          "Unable to open Special FX descriptor file 'nowhere/SpecialFX.txt'\n");
}

} // namespace
