// Shader constants reaching real GLSL programs on an OpenGL device in a private Xvfb (Mesa), seen in xwd
// screenshots: two spheres drawn by the default "Shields" shader, each with its own object's "Shields" state; a
// system's plane disc with two empire arcs of different strengths; discs drawn together as each drawn alone.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <filesystem>

#include "app/config_settings.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "render/render_state.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/objects/render_state.h"
#include "render/view/CSelectRing.h"
#include "render/view/plane_disc_batch.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/resource_registry.h"
#include "tests/support/temp_home.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

namespace fs = std::filesystem;
using namespace irr;

namespace {

class ShaderPixels : public testing::Test {
protected:
    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        setenv("DISPLAY", x.display().c_str(), 1);
        before = fs::current_path();
        // The shipped shaders, read from the data folder as the program reads them.
        const fs::path shipped = fs::path(QV_RENDER_MAPS_DIR) / "../../../Materials";
        fs::create_directories(data.path() / "Materials");
        fs::copy_file(shipped / "shaders.txt", data.path() / "Materials/shaders.txt");
        fs::copy(shipped / "shaders", data.path() / "Materials/shaders");
        fs::current_path(data.path());
        device = createDevice(video::EDT_OPENGL, {320, 240}, 24);
        ASSERT_NE(device, nullptr);
        device->setWindowCaption(L"Shaders");
        initDeviceGlobals(device);
        kept = configSettings;
        configSettings.shaderQuality = 2;
        configSettings.shadersEnabled = true;
        wasSingleThreaded = foundationState.singleThreaded;
        foundationState.singleThreaded = false;
        loadGraphicsResources();
        system = new solarSystem();
    }
    void TearDown() override
    {
        if (!device)
            return;
        for (generic_object* object : objects)
            object->kill(true);
        if (system)
            system->kill(true);
        device->getSceneManager()->clear();
        unloadGraphicsResources();
        configSettings = kept;
        foundationState.singleThreaded = wasSingleThreaded;
        initDeviceGlobals(nullptr);
        device->closeDevice();
        device->run();
        device->drop();
        fs::current_path(before);
    }

    // A sphere at `across` drawn by `material`, for an object whose shields stand at `shields` of 100.
    void addShieldedSphere(float across, float shields, const video::SMaterial& material)
    {
        generic_object* object = new qvtest::CountingObject();
        object->setParent(system);
        object->getOrCreateState(L"Shields") = State{shields, 100, 0, 0, nullptr};
        objects.push_back(object);
        scene::ISceneManager* scene = device->getSceneManager();
        scene::IMesh* sphere = scene->getGeometryCreator()->createSphereMesh(1.f, 24, 24);
        scene::CMeshNode* node = scene::addMeshNode(scene, sphere, nullptr);
        sphere->drop();
        node->setPosition({across, 0, 0});
        node->getMaterial(0) = material;
        attachRenderState(node, object);
    }

    // Draws a few frames from `camera`, then captures the screen.
    qvtest::XwdImage drawAndCapture(const core::vector3df& camera, const core::vector3df& up)
    {
        video::IVideoDriver* driver = device->getVideoDriver();
        scene::ISceneManager* scene = device->getSceneManager();
        scene->addCameraSceneNode(nullptr, camera, {0, 0, 0})->setUpVector(up);
        // The first draw asks for the state (zeros), the next ones show it.
        for (int frame = 0; frame < 5 && device->run(); ++frame) {
            driver->beginScene(true, true, video::SColor(0xFF000000));
            scene->drawAll();
            driver->endScene();
        }
        EXPECT_NE(x.waitForWindow("Shaders", std::chrono::seconds(30)).id, 0u);
        std::string why;
        qvtest::XwdImage image = qvtest::captureScreen(x.display(), data.path().string(), why);
        EXPECT_FALSE(image.empty()) << why;
        return image;
    }

    qvtest::XServer x;
    qvtest::TempHome data;
    fs::path before;
    IrrlichtDevice* device = nullptr;
    ConfigSettings kept;
    bool wasSingleThreaded = false;
    solarSystem* system = nullptr;
    std::vector<generic_object*> objects;
};

// The same shader and material on both spheres: what differs is only the state each node's object has, read through
// the node being drawn. The brighter blue is the stronger shield's; the weaker one still shows (its value arrived).
TEST_F(ShaderPixels, TheShieldsShaderPaintsEachObjectWithItsOwnState)
{
    loadShaderDescriptors("Materials/shaders.txt", false);
    const int shields = findMaterialType(L"Shields");
    ASSERT_GT(shields, int(video::EMT_ONETEXTURE_BLEND)) << "the program did not compile on this GL";
    video::IVideoDriver* driver = device->getVideoDriver();
    video::IImage* white = driver->createImage(video::ECF_A8R8G8B8, {16, 16});
    white->fill(video::SColor(0xFFFFFFFF));
    video::ITexture* pattern = driver->addTexture("white", white);
    white->drop();
    video::SMaterial material;
    material.MaterialType = video::E_MATERIAL_TYPE(shields);
    material.Lighting = false;
    material.setTexture(0, pattern);
    addShieldedSphere(-1.6f, 20, material);
    addShieldedSphere(1.6f, 90, material);
    const qvtest::XwdImage image = drawAndCapture({0, 0, -5}, {0, 1, 0});
    ASSERT_FALSE(image.empty());
    // The window stands at the screen's top left; each sphere's centre lies a fifth of the width from the middle.
    auto blueAround = [&](int cx) {
        int most = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                most = std::max(most, image.at(cx + dx, 120 + dy).b);
        return most;
    };
    const int weak = blueAround(160 - 70), strong = blueAround(160 + 70);
    EXPECT_GT(weak, 4) << "the weak shield shows";
    EXPECT_GT(strong, weak + 25) << "weak " << weak << ", strong " << strong;
}

// A system held by one empire with a strength of 24 over one half of the rim and weakly (2) over the other: both
// arcs keep the empire's red (a strength above 1 must not wash the colour out to white), the strong one brighter.
TEST_F(ShaderPixels, ThePlaneDiscDrawsEachEmpireArcInItsColourAsBrightAsItsHold)
{
    loadShaderDescriptors("Materials/shaders.txt", false);
    const int discType = findMaterialType(L"PlaneDisc");
    ASSERT_GT(discType, int(video::EMT_ONETEXTURE_BLEND)) << "the program did not compile on this GL";
    scene::ISceneManager* scene = device->getSceneManager();
    auto* disc = new scene::CSelectRing(scene->getRootSceneNode(), 1.5f, 0xFFFFFFFF);
    disc->getMaterial(0).MaterialType = video::E_MATERIAL_TYPE(discType);
    disc->getMaterial(0).Lighting = false;
    disc->getMaterial(0).BackfaceCulling = false;
    attachRenderState(disc, system);
    disc->drop();
    auto* state = dynamic_cast<SystemRenderStateAccess*>(renderStateOf(disc));
    ASSERT_NE(state, nullptr);
    state->systemVisible = 1;
    state->systemDistance = 0;
    state->planeColour = 0xFF000000;
    const float pi = 3.14159265f;
    state->rings[0] = {24, 0, pi, nullptr, 0xFFC83232};
    state->rings[1] = {2, pi, 2 * pi, nullptr, 0xFFC83232};
    // From above, the disc's halves lie left and right of the screen's middle column.
    const qvtest::XwdImage image = drawAndCapture({0, 5, 0}, {0, 0, 1});
    ASSERT_FALSE(image.empty());
    struct Brightest {
        int r = 0, g = 0, b = 0;
    };
    Brightest halves[2];
    for (int y = 0; y < 240; ++y)
        for (int px = 0; px < 320; ++px) {
            const auto pixel = image.at(px, y);
            Brightest& best = halves[px < 160 ? 0 : 1];
            if (pixel.r > best.r)
                best = {pixel.r, pixel.g, pixel.b};
        }
    const Brightest& strong = halves[0].r > halves[1].r ? halves[0] : halves[1];
    const Brightest& weak = halves[0].r > halves[1].r ? halves[1] : halves[0];
    EXPECT_GT(strong.r, 120);
    EXPECT_LT(strong.g * 2, strong.r) << "the strong arc stays red: " << strong.r << " " << strong.g << " " << strong.b;
    EXPECT_LT(strong.b * 2, strong.r);
    EXPECT_GT(weak.r, 20) << "the weak arc shows";
    EXPECT_LT(weak.r * 3, strong.r * 2) << "weak " << weak.r << ", strong " << strong.r;
    EXPECT_LT(weak.g * 2, weak.r);
}

// The batch draws what the single disc and grid programs drew: the same pixels for several states (arcs that wrap past
// a full turn, four empires, a far and a half-seen system, the grid), up to the rounding of the values the corners
// carry (a level or two, and the odd pixel at an arc's end). An unseen system's disc draws nothing and is not drawn.
TEST_F(ShaderPixels, DiscsDrawnTogetherLookAsEachDrawnAlone)
{
    loadShaderDescriptors("Materials/shaders.txt", false);
    ASSERT_GT(renderState.resources.planeDiscType, int(video::EMT_ONETEXTURE_BLEND))
        << "the program did not compile on this GL";
    ASSERT_GE(renderState.resources.planeDiscBatchType, 0) << "the batched disc program did not compile";
    ASSERT_GE(renderState.resources.planeGridBatchType, 0) << "the batched grid program did not compile";
    scene::ISceneManager* scene = device->getSceneManager();
    auto* disc = new scene::CSelectRing(scene->getRootSceneNode(), 1.5f, 0xFFFFFFFF);
    disc->getMaterial(0).Lighting = false;
    disc->getMaterial(0).BackfaceCulling = false;
    disc->getMaterial(0).ZWriteEnable = false;
    attachRenderState(disc, system);
    disc->drop();
    auto* state = dynamic_cast<SystemRenderStateAccess*>(renderStateOf(disc));
    ASSERT_NE(state, nullptr);
    const float pi = 3.14159265f;
    using Ring = SystemRenderStateAccess::Ring;
    const struct {
        const char* what;
        bool grid;
        float visible, distance;
        unsigned plane;
        Ring rings[4];
    } cases[] = {
        {"two empires, one arc past a full turn", false, 1, 0, 0xFF203040,
         {{24, 5.5f, 1.2f, nullptr, 0xFFC83232}, {3, 1.2f, 5.5f, nullptr, 0xFF32C850}, {}, {}}},
        {"four empires, far and half seen", false, 0.5f, 0.6f, 0xFF806040,
         {{12, 0, 1.5f, nullptr, 0xFFFF0000},
          {6, 1.5f, 3, nullptr, 0xFF00FF00},
          {1, 3, 4.5f, nullptr, 0xFF0000FF},
          {30, 4.5f, 2 * pi, nullptr, 0xFFFFFF00}}},
        {"the grid", true, 1, 0.25f, 0xFF60A0FF, {}},
    };
    const int types[2] = {renderState.resources.planeDiscType, renderState.resources.planeGridType};
    scene::CPlaneDiscBatch* batch = scene::planeDiscBatch(scene);
    drawAndCapture({0, 5, 0}, {0, 0, 1}); // frames drawn before the window is mapped may not reach the screen
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        disc->getMaterial(0).MaterialType = video::E_MATERIAL_TYPE(types[c.grid ? 1 : 0]);
        state->systemVisible = c.visible;
        state->systemDistance = c.distance;
        state->planeColour = c.plane;
        std::copy(std::begin(c.rings), std::end(c.rings), state->rings);
        disc->setBatchable(true);
        const qvtest::XwdImage together = drawAndCapture({0, 5, 0}, {0, 0, 1});
        EXPECT_EQ(batch->lastDrawnCount(), 1u);
        EXPECT_EQ(batch->lastCallCount(), 1u);
        disc->setBatchable(false);
        const qvtest::XwdImage alone = drawAndCapture({0, 5, 0}, {0, 0, 1});
        EXPECT_EQ(batch->lastDrawnCount(), 0u) << "drawn alone";
        ASSERT_FALSE(together.empty());
        ASSERT_FALSE(alone.empty());
        int lit = 0, off = 0, worst = 0;
        for (int y = 0; y < 240; ++y)
            for (int px = 0; px < 320; ++px) {
                const auto a = together.at(px, y), b = alone.at(px, y);
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                lit += b.r + b.g + b.b > 0;
                off += d > 2;
                worst = std::max(worst, d);
            }
        EXPECT_GT(lit, 500) << "the disc covers a good part of the screen";
        EXPECT_LE(off, 12) << "pixels more than two levels apart (worst " << worst << ")";
    }
    // An unseen system: the single program draws nothing; the batch skips the disc.
    disc->getMaterial(0).MaterialType = video::E_MATERIAL_TYPE(renderState.resources.planeDiscType);
    state->systemVisible = 0;
    disc->setBatchable(true);
    const qvtest::XwdImage unseen = drawAndCapture({0, 5, 0}, {0, 0, 1});
    EXPECT_EQ(batch->lastDrawnCount(), 0u);
    int shown = 0;
    for (int y = 0; y < 240; ++y)
        for (int px = 0; px < 320; ++px) {
            const auto p = unseen.at(px, y);
            shown += p.r + p.g + p.b > 0;
        }
    EXPECT_EQ(shown, 0);
}

} // namespace
