// The graphics resource registry, the material and model descriptor files, and ship sets on the null driver.
#include <gtest/gtest.h>

#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "render/resources/ship_sets.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/universe/universe_fixture.h"

using namespace irr;

namespace {

class Registry : public qvtest::RenderTest {};

TEST_F(Registry, MissingNamesAnswerTheErrorResourcesAndTheSpheresAreBuiltIn)
{
    loadGraphicsResources();
    loadBuiltInSpheres();
    const video::SMaterial* error = findMaterial(L"");
    ASSERT_EQ(error, errorMaterial());
    ASSERT_NE(error->getTexture(0), nullptr);
    EXPECT_EQ(error->getTexture(0), findTexture(L"never registered"));
    EXPECT_EQ(findModel(L"no such model"), &renderState.resources.errorModel);
    EXPECT_NE(renderState.resources.errorModel.getMesh(), nullptr) << "the red arrow";
    // Names are case-sensitive.
    EXPECT_EQ(findModel(L"SphereHi"), &renderState.resources.errorModel);
    for (const wchar_t* sphere : {L"sphereLo", L"planet", L"sphereMd", L"sphereMd+", L"sphereHi"})
        EXPECT_NE(findModel(sphere), &renderState.resources.errorModel) << sphere;
    EXPECT_EQ(findModel(L"sphereMd")->getMesh(), findModel(L"planet")->getMesh());
}

TEST_F(Registry, TheErrorTextureIsAMagentaAndBlackChecker)
{
    loadGraphicsResources();
    ASSERT_NE(renderState.resources.errorTexture, nullptr);
    EXPECT_EQ(renderState.resources.errorTexture->getName().getPath(), "ERRORTEXTURE");
    const struct {
        int x, y;
        uint32_t colour;
    } cases[] = {{0, 0, 0xFF000000u}, {7, 7, 0xFF000000u}, {8, 0, 0xFFFF00FFu}, {15, 7, 0xFFFF00FFu},
        {0, 8, 0xFFFF00FFu}, {7, 15, 0xFFFF00FFu}, {8, 8, 0xFF000000u}, {15, 15, 0xFF000000u}};
    for (const auto& c : cases)
        EXPECT_EQ(errorCheckerPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

// The registry holds its own reference on the arrow and the spheres: a session's end clears the engine's mesh
// cache, and the next session's lookups must still find live meshes.
TEST_F(Registry, TwoSessionsRebuildTheArrowAndTheSpheres)
{
    loadGraphicsResources();
    loadBuiltInSpheres();
    scene::IAnimatedMesh* sphere = findModel(L"sphereHi")->getMesh();
    sphere->grab();
    const int held = sphere->getReferenceCount();
    unloadGraphicsResources();
    EXPECT_EQ(sphere->getReferenceCount(), held - 2) << "the registry's and the cache's references went";
    sphere->drop();
    loadGraphicsResources();
    loadBuiltInSpheres();
    EXPECT_NE(findModel(L"sphereHi"), &renderState.resources.errorModel);
    EXPECT_GT(findModel(L"sphereHi")->getMesh()->getMeshBufferCount(), 0u);
    EXPECT_NE(renderState.resources.errorModel.getMesh(), nullptr);
}

TEST_F(Registry, AModelFileThatDefinesPlanetWinsOverTheBuiltInSphere)
{
    write("Models/ball.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string models = write("Models/models.txt", "Model: planet\nFile: ball.obj\n");
    qvtest::LogCapture log;
    loadGraphicsResources();
    loadModelFile(models); // as the data files' graphics phase orders them: the model files, then the spheres
    loadBuiltInSpheres();
    EXPECT_NE(log.text().find("Attempted to overwrite mesh \"planet\""), std::string::npos) << log.text();
    EXPECT_EQ(findModel(L"sphereMd")->getMesh(), findModel(L"planet")->getMesh());
    EXPECT_EQ(findModel(L"planet")->getMesh()->getMeshBuffer(0)->getVertexCount(), 3u);
}

// A texture of a given pitch and height, with or without mip maps, that no driver made.
class SizedTexture : public video::ITexture {
public:
    SizedTexture(u32 rowBytes, u32 height, bool withMipMaps)
        : ITexture("sized"), size(rowBytes / 4, height), pitch(rowBytes), mipMaps(withMipMaps)
    {
    }
    void* lock(video::E_TEXTURE_LOCK_MODE, u32) override { return nullptr; }
    void unlock() override {}
    const core::dimension2du& getOriginalSize() const override { return size; }
    const core::dimension2du& getSize() const override { return size; }
    video::E_DRIVER_TYPE getDriverType() const override { return video::EDT_NULL; }
    video::ECOLOR_FORMAT getColorFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return pitch; }
    bool hasMipMaps() const override { return mipMaps; }
    void regenerateMipMapLevels(void*) override {}

private:
    core::dimension2du size;
    u32 pitch;
    bool mipMaps;
};

// The texture memory line reports what the materials' layers hold once they have loaded, not the empty registry of
// the start: pitch times height per layer, a third more with mip maps, in whole KB.
TEST_F(Registry, TheTextureMemoryLineCountsTheMaterialsTextures)
{
    SizedTexture plain(1024, 256, false); // 256 KB
    SizedTexture mipped(512, 128, true);  // 64 KB and a third: 85.33 KB
    SizedTexture odd(100, 10, false);     // 1000 bytes, less than 1 KB alone
    struct Case {
        const char* what;
        std::vector<std::vector<video::ITexture*>> materials; // each material's layers 0 to 3
        unsigned kb;
    };
    const Case cases[] = {
        {"no material", {}, 0},
        {"one plain layer", {{&plain}}, 256},
        {"mip maps add a third", {{&mipped}}, 85},
        {"every layer counts, empty ones none", {{&plain, nullptr, nullptr, &mipped}}, 341},
        {"a texture two materials show counts twice", {{&plain}, {&plain}}, 512},
        {"bytes add up before the KB are taken", {{&odd, &odd}, {&odd, &odd}, {&odd}}, 4},
    };
    for (const Case& c : cases) {
        unloadGraphicsResources();
        qvtest::LogCapture log;
        loadGraphicsResources();
        for (size_t m = 0; m < c.materials.size(); ++m) {
            auto material = std::make_unique<video::SMaterial>();
            for (size_t layer = 0; layer < c.materials[m].size(); ++layer)
                material->setTexture(u32(layer), c.materials[m][layer]);
            renderState.resources.materials.insertOrFind(L"m" + std::to_wstring(m)) = std::move(material);
        }
        logTextureMemorySize();
        const std::string expected = "Texture memory size: " + std::to_string(c.kb) + " KB";
        EXPECT_NE(log.text().find(expected), std::string::npos) << c.what << "\n" << log.text();
        EXPECT_EQ(log.text().find("Texture memory size"), log.text().rfind("Texture memory size"))
            << c.what << ": one line, once the materials are there\n" << log.text();
    }
}

class Descriptors : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources(); // the error resources the loaders fall back on
    }
};

// Each bad line costs that line; the log says which line and why, in the file's own codes.
TEST_F(Descriptors, MaterialFileErrorsNameTheirLine)
{
    const std::string path = write("Materials/materials.txt",
                                   "Material: a\n"                 // 1
                                   ": x\n"                          // 2 M001
                                   "Diffuse:\n"                     // 3 M002
                                   "Material: a\n"                  // 4 M003
                                   "Material: b\n"                  // 5
                                   "RenderMode: Glow\n"             // 6 M004
                                   "FlagOn: Sparkle\n"              // 7 M005
                                   "Colour: FFFFFFFF\n"             // 8 M006
                                   "Diffuse: 12345\n"               // 9 M030
                                   "RenderMode: Add\n"              // 10
                                   "FlagOff: Lighting\n");          // 11
    qvtest::LogCapture log;
    loadMaterialDescriptors(path);
    const struct {
        const char* line;
    } expected[] = {{"(2) error M001: Empty Key"}, {"(3) error M002: Empty Value for Key 'Diffuse'"},
        {"(4) error M003: Duplicate Material 'a'"}, {"(6) error M004: Invalid Render Mode 'Glow'"},
        {"(7) error M005: Unrecognized flag 'Sparkle'"}, {"(8) error M006: Unrecognized Key 'Colour'"},
        {"(9) error M030: Bad color '12345'"}};
    for (const auto& e : expected)
        EXPECT_NE(log.text().find(path + e.line), std::string::npos) << e.line << "\n" << log.text();
    const video::SMaterial* b = findMaterial(L"b");
    ASSERT_NE(b, errorMaterial());
    EXPECT_EQ(b->MaterialType, video::EMT_TRANSPARENT_ADD_COLOR);
    EXPECT_FALSE(b->Lighting);
}

TEST_F(Descriptors, TextureKeysChooseTheirLayerAndUnloadedLayersKeepTheChecker)
{
    write("Materials/t.bmp", std::string()); // not an image: never loads
    const std::string path = write("Materials/materials.txt", "Material: m\nTexture9: Materials/none.png\n");
    loadMaterialDescriptors(path);
    const video::SMaterial* m = findMaterial(L"m");
    ASSERT_NE(m, errorMaterial());
    for (u32 layer = 0; layer < 4; ++layer)
        EXPECT_EQ(m->getTexture(layer), renderState.resources.errorTexture) << layer;
}

// Texture and mesh paths come from files a mod may ship: one that climbs out of the data folders is never opened.
TEST_F(Descriptors, PathsOutsideTheDataFoldersAreRefused)
{
    const struct {
        const char* path;
        bool inside;
    } cases[] = {{"Materials/a.png", true}, {"Materials/../Models/a.obj", true}, {"../secret.png", false},
        {"Materials/../../secret.png", false}, {"/etc/passwd", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isInsideDataFolders(c.path), c.inside) << c.path;

    const std::string path = write("Materials/materials.txt", "Material: m\nTexture: ../../outside.png\n");
    qvtest::LogCapture log;
    loadMaterialDescriptors(path);
    EXPECT_NE(log.text().find("leaves the data folders"), std::string::npos) << log.text();
}

TEST_F(Descriptors, ModelFileErrorsNameTheirLine)
{
    write("Models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    const std::string path = write("Models/models.txt",
                                   "Scale: 2\n"                    // 1 Md005
                                   "Model: a\n"                    // 2
                                   "File: gone.obj\n"              // 3 Md004
                                   "Model: a\n"                    // 4 Md003
                                   "Scale: 2\n"                    // 5 Md005 (no block after a duplicate)
                                   "Model: b\n"                    // 6
                                   "File: tri.obj\n"               // 7
                                   "Scale: 0,0,0\n"                // 8 Md007
                                   "Wobble: 1\n"                   // 9 Md013
                                   "no colon here\n");             // 10 Md012
    qvtest::LogCapture log;
    loadModelDescriptors(path);
    for (const char* line : {"(1) error Md005: No model prepared", "(3) error Md004: Model file doesn't exist",
                             "(4) error Md003: Duplicate Model 'a'", "(5) error Md005: No model prepared",
                             "(8) error Md007: Model scales must be non-zero", "(9) error Md013: Invalid key \"Wobble\"",
                             "(10) error Md012: Invalid Line"})
        EXPECT_NE(log.text().find(path + line), std::string::npos) << line << "\n" << log.text();
    EXPECT_EQ(findModel(L"a")->getMesh(), renderState.resources.errorModel.getMesh())
        << "a missing file keeps the arrow";
    EXPECT_EQ(findModel(L"b")->getMesh()->getBoundingBox().getExtent(), core::vector3df(1, 1, 0))
        << "a rejected scale leaves the mesh as it was";
}

// Two models of one file each get their own copy: their transforms must not compound on one shared mesh.
TEST_F(Descriptors, ModelsSharingAFileKeepTheirOwnTransforms)
{
    write("Models/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    loadModelDescriptors(write("Models/models.txt",
                               "Model: big\nFile: tri.obj\nScale: 3\n"
                               "Model: moved\nFile: tri.obj\nTranslate: 10,0,0\n"
                               "Model: plain\nFile: tri.obj\n"));
    const auto box = [](const wchar_t* name) { return findModel(name)->getMesh()->getBoundingBox(); };
    const core::aabbox3df plain = box(L"plain");
    EXPECT_EQ(plain.getExtent(), core::vector3df(1, 1, 0)) << "the file as it is";
    EXPECT_EQ(box(L"big").getExtent(), core::vector3df(3, 3, 0));
    EXPECT_EQ(box(L"moved").MinEdge, plain.MinEdge + core::vector3df(10, 0, 0)) << "moved once, not scaled too";
}

class ShipSets : public qvtest::RenderTest {
protected:
    void TearDown() override
    {
        unloadShipSets();
        RenderTest::TearDown();
    }
    static std::wstring modelFor(const std::wstring& set) { return getShipSet(set)->getModel(nullptr); }
};

// Without a ship the class reads as Combat (5) and the scale as 0.
TEST_F(ShipSets, BlocksChooseTheFirstModelThatApplies)
{
    const struct {
        const char* name;
        std::vector<std::wstring> lines;
        const wchar_t* model;
    } cases[] = {
        {"a braced block holds every line to its end", {L"if class == Combat {", L"Model = x", L"}", L"Model = y"}, L"x"},
        {"a false braced block is skipped whole", {L"if class == Cargo {", L"Model = x", L"Model = z", L"}", L"Model = y"}, L"y"},
        {"a brace-less block holds the next Model only", {L"if class == Cargo", L"Model = x", L"Model = y"}, L"y"},
        {"nested brace-less blocks close together", {L"if class == Combat", L"if scale > 1", L"Model = x", L"Model = y"}, L"y"},
        {"the first of two top-level models wins", {L"Model = first", L"Model = second"}, L"first"},
        {"a tag block needs a design", {L"tag ShipBay {", L"Model = carrier", L"}", L"Model = plain"}, L"plain"},
        {"nothing applies", {L"if class == Station", L"Model = x"}, L"ERROR"},
        {"\"iffy\" opens a block", {L"iffy == 1", L"Model = x", L"Model = y"}, L"y"},
    };
    for (const auto& c : cases) {
        loadShipSetLines(L"Case", c.lines);
        EXPECT_EQ(modelFor(L"case"), c.model) << c.name;
        unloadShipSets();
    }
}

// Empires name their set as they write it; a capitalised name used to fall back to another set.
TEST_F(ShipSets, LookupIgnoresCaseAndFallsBackToTheFirstSetByName)
{
    EXPECT_EQ(getShipSet(L"anything"), nullptr) << "no set loaded";
    loadShipSetLines(L"Zeta", {L"Model = zeta"});
    loadShipSetLines(L"Alpha", {L"Model = alpha"});
    loadShipSetLines(L"ALPHA", {L"Model = second"}); // the same lower-cased name: the first one loaded stays
    EXPECT_EQ(modelFor(L"Zeta"), L"zeta");
    EXPECT_EQ(modelFor(L"ZETA"), L"zeta");
    EXPECT_EQ(modelFor(L"alpha"), L"alpha");
    EXPECT_EQ(modelFor(L"unknown"), L"alpha") << "the first set in name order";
}

// The ship's size chooses among sizes: the scale a set reads is the ship's radius squared, and the first block that
// applies wins, however many later ones would too.
TEST_F(ShipSets, ShipsOfEachSizeGetTheirModel)
{
    loadShipSetLines(L"Sizes", {L"if scale >= 16 {", L"Model = station", L"}", L"if scale > 4", L"Model = cruiser",
                                L"if scale > 1", L"Model = frigate", L"if class == Combat", L"Model = fighter",
                                L"Model = unreachable"});
    const struct {
        float radius;
        const wchar_t* model;
    } cases[] = {{5.f, L"station"}, {4.f, L"station"}, {3.f, L"cruiser"}, {2.f, L"frigate"}, {1.f, L"fighter"},
                 {0.5f, L"fighter"}};
    for (const auto& c : cases) {
        qvtest::CountingObject ship;
        ship.radius = c.radius;
        EXPECT_EQ(getShipSet(L"sizes")->getModel(&ship), c.model) << c.radius;
    }
}

} // namespace
