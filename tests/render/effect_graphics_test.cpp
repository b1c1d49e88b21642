// Effect graphics on the null driver: streamers, engine glows, particles, the effect list, the parent-node pools,
// beam fades under a stopped timer and the gas sprites' opacity.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include "app/config_settings.h"
#include "foundation/key_value_lines.h"
#include "render/effects/internal/beam_animation.h"
#include "render/effects/effect_parent_nodes.h"
#include "render/effects/internal/fading_billboard.h"
#include "render/effects/gfx_effect_list.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/nodes/internal/beam_node.h"
#include "render/nodes/billboard_node.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

class EffectGraphics : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources();
        scene = device->getSceneManager();
        camera = scene->addCameraSceneNode(nullptr, {0, 0, 0});
        scene->setActiveCamera(camera);
        host = scene->addEmptySceneNode();
        host->updateAbsolutePosition();
    }
    void TearDown() override
    {
        clearGfxEffects();
        destroyEffectNodes();
        destroyParticleNodes();
        RenderTest::TearDown();
    }

    scene::ISceneManager* scene = nullptr;
    scene::ICameraSceneNode* camera = nullptr;
    scene::ISceneNode* host = nullptr;
};

// A source that records the steps it is given.
class StepRecorder final : public gfxSource {
public:
    explicit StepRecorder(std::vector<float>& into) : steps(into) {}
    void emit(scene::ISceneNode*, float step, const core::matrix4&) override { steps.push_back(step); }
    bool readKey(const std::wstring&, const std::wstring&, const char*, int) override { return false; }
    void attach(scene::ISceneNode*) override {}
    std::vector<float>& steps;
};

struct StreamerCase {
    float period;
    std::vector<float> steps;
    size_t particles;
    float kept;
};

TEST_F(EffectGraphics, StreamersEmitByTheirPeriod)
{
    const StreamerCase cases[] = {
        {0.1f, {0.35f}, 3, 0.05f},
        {0.1f, {0.1f}, 0, 0.1f},              // strictly greater: exactly one period emits nothing yet
        {0.1f, {0.06f, 0.06f}, 1, 0.02f},
        {0.f, {0.35f}, 1, 0.f},               // no rate: one particle per step, whatever the step
        {0.f, {0.f, 5.f, 0.01f}, 3, 0.f},
    };
    for (const StreamerCase& c : cases) {
        clearGfxEffects();
        gfxParticleStreamer streamer;
        streamer.period = c.period;
        for (float step : c.steps)
            streamer.emit(host, step, host->getAbsoluteTransformation());
        EXPECT_EQ(gfxEffectCount(), c.particles) << c.period;
        EXPECT_NEAR(streamer.accumulated, c.kept, 1e-5f) << c.period;
    }
}

TEST_F(EffectGraphics, StreamersPlaceParticlesByTheHostsTransform)
{
    host->setPosition({10, 0, 0});
    host->setScale({2, 2, 2});
    host->updateAbsolutePosition();
    gfxParticleStreamer streamer;
    streamer.position = {0, 1, 0};
    streamer.velocity = {0, 0, 3};
    streamer.look.sizeAtBirth = 1.5f;
    streamer.emit(host, 0.1f, host->getAbsoluteTransformation());
    ASSERT_EQ(gfxEffectCount(), 1u);
    scene::ISceneNode* particle = *(scene->getRootSceneNode()->getChildren().getLast());
    ASSERT_EQ(particle->getType(), scene::ESNT_BILLBOARD);
    EXPECT_EQ(particle->getPosition(), core::vector3df(10, 2, 0));
    EXPECT_FLOAT_EQ(static_cast<scene::CBillboardNode*>(particle)->getSize().Width, 3.f); // size x the host's scale
    updateGfxEffects(0.5f);
    EXPECT_EQ(particle->getPosition(), core::vector3df(10, 2, 3)); // velocity (0, 0, 6) for half a second
}

TEST_F(EffectGraphics, ParticlesFadeShrinkAndDie)
{
    ParticleLook look;
    look.life = 2;
    look.sizeAtBirth = 4;
    look.sizeAtDeath = 0;
    look.colourAtBirth = 0xFFFF0000;
    look.colourAtDeath = 0x0000FF00;
    auto* particle = new gfx_particle(scene, look, {}, {});
    scene::CBillboardNode* node = particle->getNode();
    node->grab();
    addGfxEffect(particle);
    updateGfxEffects(0.5f); // three quarters of its life left
    EXPECT_FLOAT_EQ(node->getSize().Width, 3.f);
    video::SColor top, bottom;
    node->getColor(top, bottom);
    EXPECT_EQ(top.color, video::SColor(191, 191, 63, 0).color);
    updateGfxEffects(1.5f); // used up: gone from the list and the scene in the same update
    EXPECT_EQ(gfxEffectCount(), 0u);
    EXPECT_EQ(node->getParent(), nullptr);
    node->drop();
}

TEST_F(EffectGraphics, SystemsEmitOnlyNearTheCameraWithStepsOfAtMostOneSecond)
{
    std::vector<float> steps;
    auto* system = new model_particle_sys();
    system->sources.push_back(std::make_unique<StepRecorder>(steps));
    system->lastTime = 1000;
    system->animateNode(host, 1250);
    system->animateNode(host, 4000); // 2.75 s: cut to one second
    system->animateNode(host, 4000); // a second node of the model at the same time steps 0
    host->setPosition({1000, 0, 0});
    host->updateAbsolutePosition();
    system->animateNode(host, 4500); // 1000 units away: nothing, but the clock moves on
    host->setPosition({999, 0, 0});
    host->updateAbsolutePosition();
    system->animateNode(host, 4600);
    const std::vector<float> expected{0.25f, 1.f, 0.f, 0.1f};
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_NEAR(steps[i], expected[i], 1e-6f) << i;
    system->drop();
}

TEST_F(EffectGraphics, EngineGlowsShowOnlyWhileTheShipMoves)
{
    const bool engines = configSettings.bShipEngines;
    configSettings.bShipEngines = true;
    gfxEngine engine;
    engine.end = {0, 0, -2};
    const size_t childrenBefore = host->getChildren().size();
    engine.attach(host);
    ASSERT_EQ(host->getChildren().size(), childrenBefore + 1);
    scene::ISceneNode* beam = *(host->getChildren().getLast());
    EXPECT_FALSE(beam->isVisible());
    auto animate = [&](u32 t) {
        for (scene::ISceneNodeAnimator* a : host->getAnimators())
            a->animateNode(host, t);
    };
    host->setPosition({0, 0, 5});
    animate(100);
    EXPECT_TRUE(beam->isVisible()) << "moved";
    animate(200);
    EXPECT_FALSE(beam->isVisible()) << "stood still";
    host->setPosition({0, 0, 6});
    animate(200);
    EXPECT_FALSE(beam->isVisible()) << "the same time again changes nothing";
    animate(300);
    EXPECT_TRUE(beam->isVisible());

    configSettings.bShipEngines = false;
    scene::ISceneNode* other = scene->addEmptySceneNode();
    engine.attach(other);
    EXPECT_TRUE(other->getChildren().empty()) << "no engine glows when they are switched off";
    configSettings.bShipEngines = engines;
}

// Each source makes nodes on every mesh node of its model and works on every step: a block of endless headers (a
// damaged or hostile models file) stalled every frame. A block keeps its first 64 sources; the others are passed over
// with their keys, in one line, and the file's walk goes on after the block.
TEST_F(EffectGraphics, AParticleBlockKeepsAtMost64Sources)
{
    std::wstring text = L"Open\n";
    for (int i = 1; i <= 100; ++i)
        text += L"Engine:\nWidth: " + std::to_wstring(i) + L"\n";
    text += L"EndParticleSystem\nAfter: 1\n";
    KeyValueFile lines;
    lines.readText("models.txt", text);
    model_particle_sys* system = new model_particle_sys();
    std::vector<std::wstring> outside;
    qvtest::LogCapture log;
    lines.forEachLine([&](const KeyValueLine& line) {
        outside.push_back(*line.text);
        if (*line.text == L"Open")
            system->read(lines);
    });
    EXPECT_EQ(outside, (std::vector<std::wstring>{L"Open", L"After: 1"}));
    ASSERT_EQ(system->sources.size(), 64u);
    EXPECT_EQ(static_cast<const gfxStaticBeam&>(*system->sources.back()).width, 64.f)
        << "a dropped source's keys do not reach the last one kept";
    EXPECT_EQ(log.text(), "models.txt(130) error MPS002: More than 64 sources in one particle system: 36 passed over "
                          "with their lines\n");
    system->drop();
}

TEST_F(EffectGraphics, StaticBeamsWithoutAColourAreWhite)
{
    gfxStaticBeam beam;
    beam.attach(host);
    auto* node = static_cast<scene::CBeamNode*>(*host->getChildren().getLast());
    EXPECT_EQ(node->getColor().color, 0xFFFFFFFFu);
    EXPECT_FALSE(node->hasSecondLayer());
}

TEST_F(EffectGraphics, ParentPoolsAreUsedInTurn)
{
    createEffectNodes(scene);
    createParticleNodes(scene);
    scene::ISceneNode* firstEffect = nextEffectParent();
    for (unsigned i = 1; i < effectParentCount; ++i)
        EXPECT_NE(nextEffectParent(), firstEffect);
    EXPECT_EQ(nextEffectParent(), firstEffect) << "the 51st beam";
    scene::ISceneNode* firstParticles = nextParticleParent();
    for (unsigned i = 1; i < particleParentCount; ++i)
        nextParticleParent();
    EXPECT_EQ(nextParticleParent(), firstParticles) << "the 11th particle system";
}

TEST_F(EffectGraphics, BeamsFadeAndGoAtTheirEndTime)
{
    ITimer* timer = device->getTimer();
    timer->stop();
    timer->setTime(10000);
    createEffectNodes(scene);
    scene::ISceneNode* parent = nextEffectParent();
    scene::CBeamNode* beam = scene::addBeamNode(scene, parent, {0, 0, 0}, {0, 0, 10}, -1, 1);
    auto* fade = new BeamAnimation(EffectEnd{}, EffectEnd{}, video::SColor(0xFFC08040), 10000, 10500);
    beam->addAnimator(fade);
    fade->drop();
    animateEffectParents(10250);
    EXPECT_EQ(beam->getColor().color, video::SColor(127, 96, 64, 32).color);
    animateEffectParents(10499);
    EXPECT_EQ(parent->getChildren().size(), 1u);
    animateEffectParents(10500);
    scene->drawAll(); // the deletion queue empties while the scene is drawn
    EXPECT_TRUE(parent->getChildren().empty()) << "removed 500 ms after it was made";
}

struct GasCase {
    unsigned alpha;
    float fade;
    float distance;
    float cursorPixels;
    unsigned shown;
};

TEST_F(EffectGraphics, GasSpritesFadeInWithDistanceAndOutUnderTheCursor)
{
    const GasCase cases[] = {
        {200, 0, 5, 0, 200},       // no fade distance: full colour anywhere, the cursor ignored
        {200, 100, 100, 0, 0},     // at the fade distance: hidden
        {200, 100, 150, 1e6f, 99}, // half-way faded in
        {200, 100, 300, 1e6f, 200},
        {200, 100, 300, 0, 0},     // the cursor on it
        {200, 100, 300, 150, 49},  // u = 150 / (100 x 300 / 300) = 1.5: a quarter of the way back
        {1, 0, 5, 0, 1},
    };
    for (const GasCase& c : cases)
        EXPECT_EQ(gfx_fading_bboard::alphaAt(c.alpha, c.fade, c.fade > 0, c.distance, c.cursorPixels, 100), c.shown)
            << c.fade << " " << c.distance << " " << c.cursorPixels;
}

} // namespace
