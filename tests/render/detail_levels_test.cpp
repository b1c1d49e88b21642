// Detail levels and planet extensions on the null driver: level choice, the planet's colonised look, re-applying
// on new textures, extension records that redraw the same moon, and the detail levels of extension nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/config_settings.h"
#include "app/session_state.h"
#include "foundation/random.h"
#include "render/objects/internal/extension_lod.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/internal/lod_manager.h"
#include "render/objects/object_factory.h"
#include "render/objects/internal/planet_extensions.h"
#include "render/objects/render_group.h"
#include "render/objects/render_state.h"
#include "render/objects/internal/star_node.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/texture_queue.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/empire/empire_fixture.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"
#include "universe/habitation.h"
#include "universe/planet_types.h"
#include "universe/universe_state.h"

using namespace irr;

namespace {

// One system with the graphics link installed; every object made in it goes with the galaxy.
class DetailLevels : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        registerThreadRandom();
        universeState.galaxyTearingDown.store(false);
        setGameTime(0);
        loadGraphicsResources();
        loadBuiltInSpheres();
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        galaxy = new objGalaxy();
        graphicsLink->createSystemGraphics(galaxy);
        system = new solarSystem();
        system->radius = 100.f;
        system->setParent(galaxy);
        graphicsLink->createSystemGraphics(system);
        renderState.orbitCamera.position = {0, 0, 0};
        renderState.orbitCamera.screenScale = 1e9f;
        for (int i = 0; i < 3; ++i)
            materials[i].DiffuseColor = video::SColor(0xFF000000u | (0x40u << (8 * i)));
    }
    void TearDown() override
    {
        clearPlanetExtensions();
        universeState.galaxyTearingDown.store(true);
        galaxy->kill(true);
        universeState.galaxyTearingDown.store(false);
        clearObjectRegistry();
        graphicsLink.install(previousLink);
        RenderTest::TearDown();
    }

    gfxMesh& addMesh(generic_object* object)
    {
        object->setParent(system);
        gfxMesh* mesh = gfxMesh::fromMesh(object, findModel(L"sphereLo")->getMesh());
        object->setGraphics(mesh);
        return *mesh;
    }
    static scene::IMesh* sphere(const wchar_t* name) { return findModel(name)->getMesh()->getMesh(0); }
    static void animate(gfxMesh& mesh, float r)
    {
        mesh.relativeDistance = r;
        mesh.getNode()->OnAnimate(0);
    }
    // The built-in moon, drawn in our own three materials (the test's data folder has none of its own).
    habitat_extension* addMoonDefinition()
    {
        createBuiltInPlanetExtensions();
        habitat_extension* moon = planetExtensionAt(findPlanetExtension(L"moon"));
        for (const video::SMaterial& m : materials)
            moon->materials.push_back(m);
        return moon;
    }

    objGalaxy* galaxy = nullptr;
    solarSystem* system = nullptr;
    GraphicsLink* previousLink = nullptr;
    video::SMaterial materials[3];
    PlanetPhysicalType planetType; // outlives the planets, which go with the galaxy
};

// With n levels, level i is shown while r lies above distance i-1 and at or below distance i.
TEST_F(DetailLevels, LevelsChangeJustPastEachDistance)
{
    const struct {
        int levels;
        float r;
        int level;
    } cases[] = {
        {2, 0.1f, 0}, {2, 0.1001f, 1}, {2, 50.f, 1},  {3, 0.1f, 0},    {3, 0.2f, 1},  {3, 0.2001f, 2},
        {4, 0.1f, 0}, {4, 0.2f, 1},    {4, 0.3f, 2},  {4, 0.3001f, 3}, {4, 0.f, 0},
    };
    auto* object = new qvtest::CountingObject();
    gfxMesh& mesh = addMesh(object);
    const float distances[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (const auto& c : cases) {
        lod_manager levels(&mesh);
        for (int i = 0; i < c.levels; ++i)
            levels.addLOD(nullptr, nullptr, distances[i]);
        EXPECT_EQ(levels.levelFor(c.r), c.level) << c.levels << " levels at " << c.r;
    }
}

// One level has nothing to choose: the manager leaves the node at its first step, the node's mesh untouched.
TEST_F(DetailLevels, ASingleLevelRemovesItself)
{
    gfxMesh& mesh = addMesh(new qvtest::CountingObject());
    scene::IMesh* shown = mesh.getMesh();
    auto* levels = new lod_manager(&mesh);
    levels->addLOD(sphere(L"sphereHi"), &materials[0], 1.f);
    mesh.getNode()->addAnimator(levels);
    levels->drop();
    animate(mesh, 0.f);
    EXPECT_TRUE(mesh.getNode()->getAnimators().empty());
    EXPECT_EQ(mesh.getMesh(), shown);
}

// A material whose deferred textures all arrived is put on the node again even though the level stayed.
TEST_F(DetailLevels, NewTexturesReapplyAnUnchangedLevel)
{
    gfxMesh& mesh = addMesh(new qvtest::CountingObject());
    auto* levels = new lod_manager(&mesh);
    levels->addLOD(sphere(L"sphereHi"), &materials[0], 0.5f);
    levels->addLOD(sphere(L"sphereLo"), &materials[1], 1.f);
    mesh.getNode()->addAnimator(levels);
    levels->drop();
    animate(mesh, 0.1f);
    ASSERT_EQ(mesh.getNode()->getMaterial(0), materials[0]);
    mesh.getNode()->getMaterial(0) = materials[2]; // stands for the copy made before the textures came
    animate(mesh, 0.1f);
    EXPECT_EQ(mesh.getNode()->getMaterial(0), materials[2]) << "the same level is not applied again for nothing";
    ++renderState.textureGeneration;
    animate(mesh, 0.1f);
    EXPECT_EQ(mesh.getNode()->getMaterial(0), materials[0]);
    EXPECT_EQ(mesh.getMesh(), sphere(L"sphereHi"));
}

// A planet settled while near shows its colonised surface at the next step; one settled while far keeps its empty
// look until the camera comes nearer; abandoned, it goes back. The far level's own material is never swapped.
TEST_F(DetailLevels, PlanetsChangeTheirLookWhenSettledOnlyWhileNear)
{
    qvtest::GameEmpires empires;
    empire* owner = empires.add(1, L"Settler", true);
    const video::SMaterial& empty = materials[0];
    const video::SMaterial& colony = materials[1];
    const video::SMaterial& low = materials[2];
    const struct {
        float r;
        bool owned;
        const video::SMaterial* shown;
    } steps[] = {
        {0.005f, false, &empty}, {0.005f, true, &colony}, {0.005f, false, &empty},
        {2.f, true, &empty},     {0.005f, true, &colony}, {0.5f, true, &low},
    };
    auto* object = new qvtest::CountingObject();
    gfxMesh& mesh = addMesh(object);
    auto* levels = new planet_lod(&mesh, &empty, &colony);
    levels->addLOD(sphere(L"sphereHi"), &empty, 0.0075f);
    levels->addLOD(sphere(L"sphereLo"), &low, 0.1f);
    mesh.getNode()->addAnimator(levels);
    levels->drop();
    for (const auto& s : steps) {
        object->setOwner(s.owned ? owner : nullptr);
        animate(mesh, s.r);
        EXPECT_EQ(mesh.getNode()->getMaterial(0), *s.shown) << s.r << " owned " << s.owned;
    }
    object->setOwner(nullptr);
}

// A planet type without a model gets the four sphere levels in its empty material (the low one farthest); a recorded
// extension is drawn again from its record.
TEST_F(DetailLevels, PlanetsGetSphereLevelsAndTheirRecordedExtensions)
{
    addMoonDefinition();
    PlanetPhysicalType& type = planetType;
    type.lowMaterial = &materials[2];
    type.emptyMaterial = &materials[0];
    type.colonyMaterial = &materials[1];
    auto* planet = new objHabitation(nullptr, nullptr, objHabitation::Bare{});
    planet->setPhysicalType(&type);
    planet->radius = 4.f;
    planet->setParent(system);
    planet->addExtension({0, 2, 2.f, 0.6f, 0.01f});
    planet->addExtension({-1, 0, 0, 0, 0}); // never registered: nothing drawn
    graphicsLink->createPlanetGraphics(planet);
    auto* mesh = static_cast<gfxMesh*>(planet->getGraphics());
    ASSERT_NE(mesh, nullptr);
    const lod_manager* levels = nullptr;
    for (scene::ISceneNodeAnimator* a : mesh->getNode()->getAnimators())
        levels = dynamic_cast<const planet_lod*>(a);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->levelCount(), 4);
    EXPECT_FLOAT_EQ(levels->levelDistance(3), 1.f);

    scene::ISceneNode* moon = nullptr;
    for (scene::ISceneNode* child : mesh->getNode()->getChildren())
        if (child->getType() == scene::ESNT_MESH)
            moon = child;
    ASSERT_NE(moon, nullptr) << "the recorded moon";
    EXPECT_EQ(moon->getMaterial(0).DiffuseColor, materials[2].DiffuseColor) << "variant 2";
    EXPECT_NEAR(moon->getScale().X, 0.6f / 4.f, 1e-6f) << "size 0.6, the planet's scale divided out";
}

// A record of zeros and -1 asks for random choices, which are written back; the same record applied to another
// planet of the same size gives the same moon.
TEST_F(DetailLevels, AnExtensionRecordRedrawsTheSameMoon)
{
    habitat_extension* moon = addMoonDefinition();
    gfxMesh& first = addMesh(new qvtest::CountingObject());
    gfxMesh& second = addMesh(new qvtest::CountingObject());
    for (gfxMesh* m : {&first, &second})
        m->getNode()->setScale({3, 3, 3});
    PlanetExtension drawn;
    addPlanetExtension(first.getNode(), moon, drawn, 0, 0, 0, -1);
    EXPECT_EQ(drawn.extension, findPlanetExtension(L"moon"));
    EXPECT_TRUE(drawn.orbitFactor >= 1.5f && drawn.orbitFactor < 2.5f) << drawn.orbitFactor;
    EXPECT_TRUE(drawn.size >= 0.5f && drawn.size < 0.75f) << drawn.size;
    EXPECT_TRUE(drawn.variant >= 0 && drawn.variant < 3) << drawn.variant;
    EXPECT_GT(drawn.orbitSpeed, 0.f);

    PlanetExtension again;
    addPlanetExtension(second.getNode(), moon, again, drawn.orbitFactor, drawn.size, drawn.orbitSpeed,
                       drawn.variant);
    EXPECT_EQ(again.variant, drawn.variant);
    EXPECT_FLOAT_EQ(again.orbitFactor, drawn.orbitFactor);
    EXPECT_FLOAT_EQ(again.size, drawn.size);
    EXPECT_FLOAT_EQ(again.orbitSpeed, drawn.orbitSpeed);
    scene::ISceneNode* a = *first.getNode()->getChildren().begin();
    scene::ISceneNode* b = *second.getNode()->getChildren().begin();
    EXPECT_TRUE(a->getScale().equals(b->getScale()));
    EXPECT_EQ(a->getMaterial(0), b->getMaterial(0));
    EXPECT_EQ(a->getID(), moon->index);

    // A damaged save's record: values that are not finite are drawn afresh, a variant past the end wraps.
    PlanetExtension damaged;
    addPlanetExtension(second.getNode(), moon, damaged, std::nanf(""), INFINITY, -INFINITY, 7);
    EXPECT_TRUE(damaged.orbitFactor >= 1.5f && damaged.orbitFactor < 2.5f) << damaged.orbitFactor;
    EXPECT_TRUE(damaged.size >= 0.5f && damaged.size < 0.75f) << damaged.size;
    EXPECT_TRUE(std::isfinite(damaged.orbitSpeed) && damaged.orbitSpeed > 0.f);
    scene::ISceneNode* wrapped = *second.getNode()->getChildren().getLast();
    EXPECT_EQ(wrapped->getMaterial(0).DiffuseColor, materials[7 % 3].DiffuseColor);

    PlanetExtension none;
    addPlanetExtension(first.getNode(), nullptr, none, 0, 0, 0, -1);
    EXPECT_EQ(none.extension, -1) << "no definition adds nothing";
}

// The orbit radius is the planet's scale times a; compensation divides the scale back out; the speed slows with
// the radius to the power 1.5 unless one is given.
TEST_F(DetailLevels, MoonOrbitsFollowThePlanetsScale)
{
    const struct {
        core::vector3df scale;
        float a, speed;
        bool compensates;
        float radius, expectedSpeed;
    } cases[] = {
        {{4, 4, 4}, 2.f, 0.f, false, 8.f, 0.001f / std::pow(8.f, 1.5f)},
        {{4, 4, 4}, 2.f, 0.f, true, 2.f, 0.001f / std::pow(2.f, 1.5f)},
        {{2, 1, 8}, 1.f, 0.f, true, 2.f * (0.5f + 0.125f) / 2.f, 0.001f / std::pow(0.625f, 1.5f)},
        {{4, 4, 4}, 2.f, 0.25f, false, 8.f, 0.25f},
    };
    for (const auto& c : cases) {
        const MoonOrbit orbit = moonOrbit(c.scale, c.a, c.speed, c.compensates);
        EXPECT_FLOAT_EQ(orbit.radius, c.radius) << c.compensates;
        EXPECT_FLOAT_EQ(orbit.speed, c.expectedSpeed) << c.compensates;
    }
}

// The registry is kept sorted as it fills: indices follow the names, a taken name is refused, and clearing empties
// it.
TEST_F(DetailLevels, TheExtensionRegistryFindsByNameInOrder)
{
    ASSERT_NE(createPlanetExtensionRegistry(L"ring"), nullptr);
    ASSERT_NE(createPlanetExtensionRegistry(L"moon"), nullptr);
    EXPECT_EQ(createPlanetExtensionRegistry(L"moon"), nullptr);
    EXPECT_EQ(findPlanetExtension(L"moon"), 0);
    EXPECT_EQ(findPlanetExtension(L"ring"), 1);
    EXPECT_EQ(findPlanetExtension(L"dome"), -1);
    EXPECT_EQ(planetExtensionAt(2), nullptr);
    EXPECT_EQ(findOrAddPlanetExtension(L"arch"), nullptr) << "a new slot is empty";
    EXPECT_EQ(findPlanetExtension(L"ring"), 2);
    clearPlanetExtensions();
    EXPECT_EQ(planetExtensionCount(), 0);
}

// An extension node's level follows the squared camera distance over the screen's pixels, and keeps the material
// variant it was given whatever mesh it shows.
TEST_F(DetailLevels, ExtensionNodesKeepTheirVariantAcrossLevels)
{
    LOD_Manager three(2.f);
    three.setLevels(sphere(L"sphereHi"), sphere(L"sphereMd"), sphere(L"sphereLo"), 0.00125f, 0.02f);
    LOD_Manager two(1.f);
    two.setLevels(sphere(L"sphereHi"), sphere(L"sphereMd"), 0.00125f);
    const unsigned pixels = 1000;
    const struct {
        const LOD_Manager* levels;
        float v; // the squared distance over pixels x 10 x scale squared
        float scaleSq;
        int level;
    } cases[] = {
        {&three, 0.00125f, 4, 0}, {&three, 0.0013f, 4, 1}, {&three, 0.02f, 4, 1},
        {&three, 0.021f, 4, 2},   {&two, 0.0013f, 1, 1},   {&two, 5.f, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.levels->levelFor(c.v * pixels * 10.f * c.scaleSq, pixels), c.level) << c.v;

    const unsigned pixelsBefore = configSettings.pixelCount;
    configSettings.pixelCount = pixels;
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 0, 0});
    scene::IMeshSceneNode* node = scene->addMeshSceneNode(sphere(L"sphereHi"), nullptr, -1, {1, 0, 0});
    node->getMaterial(0) = materials[1];
    auto* levels = new LOD_Manager(1.f);
    levels->setLevels(sphere(L"sphereHi"), sphere(L"sphereMd"), sphere(L"sphereLo"), 0.00125f, 0.02f);
    node->addAnimator(levels);
    levels->drop();
    node->updateAbsolutePosition();
    node->OnAnimate(0);
    EXPECT_EQ(node->getMesh(), sphere(L"sphereHi"));
    camera->setPosition({0, 0, 0}); // the camera stays; the node moves away: v = d^2 / 10000
    node->setPosition({20, 0, 0});  // 0.04: beyond both thresholds
    node->updateAbsolutePosition();
    camera->updateAbsolutePosition();
    node->OnAnimate(0);
    EXPECT_EQ(node->getMesh(), sphere(L"sphereLo"));
    EXPECT_EQ(node->getMaterial(0), materials[1]) << "the variant stays";
    node->remove();
    camera->remove();
    configSettings.pixelCount = pixelsBefore;
}

// Stars spin about their axis, about half of them each way, each between 0.01 and 0.02 (seeded draws).
TEST_F(DetailLevels, HalfTheStarsSpinEachWay)
{
    mtSeed(threadRandom(), 54);
    device->getTimer()->stop(); // the animators see only the times given below
    const u32 start = device->getTimer()->getTime();
    int forward = 0, backward = 0;
    for (int i = 0; i < 200; ++i) {
        auto* star = new qvtest::CountingObject();
        star->setParent(system);
        graphicsLink->createStarGraphics(star, 0xFFFFFFFF, 1.f);
        scene::ISceneNode* node = sceneGraphics(star->getGraphics())->getNode();
        const float was = node->getRotation().Y;
        node->OnAnimate(start + 1000);
        float turned = node->getRotation().Y - was;
        turned -= 360.f * std::round(turned / 360.f);
        (turned > 0 ? forward : backward) += 1;
        EXPECT_TRUE(std::abs(turned) >= 0.99f && std::abs(turned) <= 2.01f) << turned;
    }
    device->getTimer()->start();
    EXPECT_GT(forward, 70);
    EXPECT_GT(backward, 70);
}

// A model names the next of its detail chain, defined before it, and the distance beyond which that one shows; a
// bad line costs only the chain.
TEST_F(DetailLevels, ModelsNameTheNextOfTheirDetailChain)
{
    write("Models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string path = write("Models/models.txt",
                                   "Model: far\nFile: tri.obj\n"                  // 1, 2
                                   "Model: middle\nFile: tri.obj\nLOD: far, 0.04\n" // 3 to 5
                                   "Model: near\nFile: tri.obj\nLOD: middle, 0.004\n"
                                   "LOD: far, 0.5\n"                               // 9 Md014
                                   "Model: odd\nFile: tri.obj\n"
                                   "LOD: far\n"                                    // 12 Md050
                                   "LOD: far, 1\n"                                 // 13 Md051
                                   "LOD: later, 0.5\n"                             // 14 Md015
                                   "Model: later\nFile: tri.obj\n");
    qvtest::LogCapture log;
    loadModelDescriptors(path);
    for (const char* line : {"(9) warning Md014: Specify additional LODs within the LOD model's descriptor",
                             "(12) error Md050: Model LODs must be specified as model reference, distance",
                             "(13) error Md051: LOD Distance '1.000000' exceeds bounds (0,1)",
                             "(14) error Md015: LOD Model doesn't have a descriptor loaded"})
        EXPECT_NE(log.text().find(path + line), std::string::npos) << line << "\n" << log.text();
    const ModelRef* nearModel = findModel(L"near");
    ASSERT_EQ(nearModel->lodModel, findModel(L"middle"));
    EXPECT_FLOAT_EQ(nearModel->lodDistance, 0.004f);
    ASSERT_EQ(nearModel->lodModel->lodModel, findModel(L"far"));
    EXPECT_FLOAT_EQ(nearModel->lodModel->lodDistance, 0.04f);
    EXPECT_EQ(findModel(L"far")->lodModel, nullptr);
    EXPECT_EQ(findModel(L"odd")->lodModel, nullptr);
}

// The game's own content gives the built-ins: three moon variants, a natural ring with two coarser meshes at its
// model chain's distances and two variants, and a built ring of its own model.
TEST_F(DetailLevels, TheDefaultContentMakesMoonsAndRings)
{
    for (const char* folder : {"Materials", "Models"})
        std::filesystem::copy(qvtest::sourceDir() / folder, data.path() / folder,
                              std::filesystem::copy_options::recursive);
    loadMaterialDescriptors("Materials/materials.txt");
    loadModelDescriptors("Models/models.txt");
    createBuiltInPlanetExtensions();
    createBuiltInPlanetExtensions(); // a second run keeps the first definitions
    ASSERT_EQ(planetExtensionCount(), 3);
    const habitat_extension* moon = planetExtensionAt(findPlanetExtension(L"moon"));
    const habitat_extension* natural = planetExtensionAt(findPlanetExtension(L"natural_ring"));
    const habitat_extension* built = planetExtensionAt(findPlanetExtension(L"space_ring"));
    ASSERT_TRUE(moon && natural && built);
    EXPECT_EQ(moon->materials.size(), 3u);
    EXPECT_EQ(natural->materials.size(), 2u);
    EXPECT_EQ(natural->mesh, findModel(L"planet_ring")->getMesh()->getMesh(0));
    EXPECT_EQ(natural->middleMesh, findModel(L"planet_ring_md")->getMesh()->getMesh(0));
    EXPECT_EQ(natural->farMesh, findModel(L"planet_ring_lo")->getMesh()->getMesh(0));
    EXPECT_FLOAT_EQ(natural->nearThreshold, 0.004f);
    EXPECT_FLOAT_EQ(natural->farThreshold, 0.04f);
    EXPECT_NE(built->mesh, renderState.resources.errorModel.getMesh()->getMesh(0));
    EXPECT_EQ(built->middleMesh, nullptr) << "a built ring has one mesh";
    EXPECT_TRUE(built->materials.empty());
}

} // namespace
