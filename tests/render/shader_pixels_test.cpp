// Shader constants reaching real GLSL programs on an OpenGL device in a private Xvfb (Mesa), seen in xwd
// screenshots: two spheres drawn by the default "Shields" shader, each with its own object's "Shields" state; a
// system's plane disc with two empire arcs of different strengths.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>

#include "app/config_settings.h"
#include "foundation/system_lock.h"
#include "render/device_globals.h"
#include "render/nodes/mesh_node.h"
#include "render/objects/render_state.h"
#include "render/view/CSelectRing.h"
#include "render/resources/descriptor_loaders.h"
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
        wasSingleThreaded = singleThreaded;
        singleThreaded = false;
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
        singleThreaded = wasSingleThreaded;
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

} // namespace
