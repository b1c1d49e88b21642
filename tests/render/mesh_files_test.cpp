// The checked mesh loader on the null driver: our .obj reader lays out our models as the engine's reader did, .md2
// files are checked before the engine reads them, and a damaged or foreign mesh file gives one log line and a
// placeholder, never a crash or a hang.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "render/resources/checked_mesh_loader.h"
#include "render/resources/mesh_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_thread.h"

using namespace irr;
namespace fs = std::filesystem;

namespace {

// A null device with the checked loader in front, and a temporary folder for the files under test.
class MeshFiles : public ::testing::Test {
protected:
    // Irrlicht asks the mesh loaders added last first, so adding the checked loader to a finished
    // device puts it ahead of the engine's own readers.
    void SetUp() override
    {
        // The null driver draws nothing and needs no display, yet the device has a full scene
        // manager with its mesh cache.
        device = createDevice(video::EDT_NULL, {64, 64});
        ASSERT_NE(device, nullptr);
        addCheckedMeshLoader(device);
        folder = qvtest::makeTempDir("mesh-files");
    }
    // Runs even when SetUp failed, hence the check for a null device. Dropping the device also
    // releases the meshes in its cache, so the tests do not drop what load returns.
    void TearDown() override
    {
        if (device)
            device->drop();
        // With an error code, remove_all reports a failed clean-up there instead of throwing out
        // of TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // Loads through the scene manager as the game does, on a thread that must end within the test's deadline.
    scene::IAnimatedMesh* load(const fs::path& path)
    {
        // The thread writes this local by reference, so it is read only after join.
        scene::IAnimatedMesh* mesh = nullptr;
        qvtest::TestThread loading([&] { mesh = device->getSceneManager()->getMesh(path.c_str()); });
        loading.join();
        return mesh;
    }
    // The scene manager caches meshes by file name, and a name used twice would return the first
    // mesh without reading the new bytes. Tests with many cases therefore number their files.
    scene::IAnimatedMesh* loadBytes(const std::string& name, const std::string& bytes)
    {
        qvtest::writeFileBytes(folder / name, bytes);
        return load(folder / name);
    }
    // The captured lines that name `name`.
    size_t linesNaming(const std::string& name) const
    {
        // Counts lines, not occurrences: a line that has the name twice adds one.
        size_t count = 0;
        for (const std::string& line : log.lines())
            count += line.find(name) != std::string::npos;
        return count;
    }

    IrrlichtDevice* device = nullptr;
    fs::path folder;
    // As a member it is built before SetUp and captures for the whole test; tests with several
    // cases clear it before each one.
    qvtest::LogCapture log;
};

// The loader's placeholder: one unlit buffer coloured red.
bool isPlaceholder(scene::IAnimatedMesh* mesh)
{
    if (!mesh || mesh->getMeshBufferCount() != 1)
        return false;
    // Colour alone would not do: a mesh with the red test material has the same red vertices. A
    // loaded material keeps lighting on, and that tells the two apart. The vertex count is tested
    // before the first vertex is read.
    scene::IMeshBuffer* b = mesh->getMeshBuffer(0);
    return !b->getMaterial().Lighting && b->getVertexCount() > 0 &&
           static_cast<video::S3DVertex*>(b->getVertices())[0].Color == video::SColor(255, 255, 0, 0);
}

// Sums over the buffers, so the total does not depend on how a mesh was split.
u32 totalIndices(scene::IAnimatedMesh* mesh)
{
    u32 count = 0;
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
        count += mesh->getMeshBuffer(i)->getIndexCount();
    return count;
}

// The order matters: red is declared first and must become the first buffer even where the faces
// use glass first. The d of 0.5 makes glass translucent.
const char* const twoMaterials = "newmtl red\nKd 1 0 0\nKa 0.5 0.5 0.5\nNs 500\n"
                                 "newmtl glass\nKd 0 0 1\nd 0.5\n";

// ---------------------------------------------------------------------------------------------------------------

struct ObjCase {
    const char* what;
    const char* obj;
    // One entry per expected buffer, so the length of the list is also the expected buffer count.
    std::vector<u32> vertices; // per buffer
    std::vector<u32> indices;
    std::vector<video::SColor> diffuse; // per buffer
};

// Loads small files, one for each way of writing faces and materials, and compares counts and
// colours per buffer. Corners with the same indices must share a vertex, so vertices and indices
// are counted separately.
TEST_F(MeshFiles, ValidObjVariantsLoadWithTheirCountsAndMaterials)
{
    // Grey is the default diffuse colour, 0.8 * 255 = 204. The alpha of blue is d 0.5 * 255 =
    // 127.5, cut to 127.
    const video::SColor grey(255, 204, 204, 204), red(255, 255, 0, 0), blue(127, 0, 0, 255);
    // A quad fans into two triangles: 4 vertices, 6 indices. Negative indices count back from the
    // last vertex read, so with three vertices -3 is the first. In "shared corners once" two faces
    // have six corners, but 1 and 3 occur in both, which leaves four vertices.
    const ObjCase cases[] = {
        {"v/vt/vn corners", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n",
         {3}, {3}, {grey}},
        {"a quad fanned, no normals", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", {4}, {6}, {grey}},
        {"v//vn and negative indices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf -3//-1 -2//-1 -1//-1\n", {3}, {3},
         {grey}},
        {"v/vt, groups, objects and smoothing ignored",
         "o thing\ng part\ns 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 1\n# a comment\nf 1/1 2/2 3/1\n", {3}, {3},
         {grey}},
        {"shared corners once", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n",
         {4}, {6}, {grey}},
        {"two materials, in declaration order",
         "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl glass\nf 1 2 3\nusemtl red\nf 3 2 1\n", {3, 3}, {3, 3},
         {red, blue}},
        {"an unknown material keeps the one in use",
         "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nusemtl nothing\nf 1 2 3\n", {3}, {3}, {red}},
    };
    // Written before the models, whose mtllib line names it relative to their own folder.
    qvtest::writeFileBytes(folder / "two.mtl", twoMaterials);
    int n = 0;
    for (const ObjCase& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        scene::IAnimatedMesh* mesh = loadBytes("variant" + std::to_string(n++) + ".obj", c.obj);
        ASSERT_NE(mesh, nullptr);
        ASSERT_FALSE(isPlaceholder(mesh)) << log.text();
        EXPECT_EQ(log.text(), "");
        // An ASSERT, because the loop below uses the buffer number as an index into the expected
        // lists.
        ASSERT_EQ(mesh->getMeshBufferCount(), c.vertices.size());
        for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
            scene::IMeshBuffer* b = mesh->getMeshBuffer(i);
            EXPECT_EQ(b->getVertexCount(), c.vertices[i]);
            EXPECT_EQ(b->getIndexCount(), c.indices[i]);
            EXPECT_EQ(b->getMaterial().DiffuseColor, c.diffuse[i]);
            // The diffuse colour has to be in the vertices as well as in the material.
            EXPECT_EQ(static_cast<video::S3DVertex*>(b->getVertices())[0].Color, c.diffuse[i]);
            // Also holds for the files without vn lines, where the loader must work out normals
            // itself.
            for (u32 v = 0; v < b->getVertexCount(); ++v)
                EXPECT_FALSE(static_cast<video::S3DVertex*>(b->getVertices())[v].Normal.equals({0, 0, 0}));
        }
    }
}

// Follows single .mtl keys into the engine's material: Ka to the ambient colour, Ns to the
// shininess and d to the material type.
TEST_F(MeshFiles, MaterialKeysReachTheMaterial)
{
    qvtest::writeFileBytes(folder / "two.mtl", twoMaterials);
    scene::IAnimatedMesh* mesh =
        loadBytes("keys.obj", "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\nusemtl glass\nf 1 3 2\n");
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    const video::SMaterial& red = mesh->getMeshBuffer(0)->getMaterial();
    // 0.5 * 255 = 127.5, cut to 127, as for the alpha of glass.
    EXPECT_EQ(red.AmbientColor, video::SColor(255, 127, 127, 127));
    // Ns runs from 0 to 1000 and the engine's shininess from 0 to 128, so 500 * 0.128 = 64.
    EXPECT_FLOAT_EQ(red.Shininess, 64.f);
    EXPECT_EQ(red.MaterialType, video::EMT_SOLID);
    // A d below 1 selects blending by vertex alpha, which takes its transparency from the vertex
    // colours.
    EXPECT_EQ(mesh->getMeshBuffer(1)->getMaterial().MaterialType, video::EMT_TRANSPARENT_VERTEX_ALPHA);
}

// A material with more vertices than 16-bit indices reach is split over buffers, every index inside its buffer.
TEST_F(MeshFiles, AMaterialBeyond65535VerticesGetsMoreBuffers)
{
    // Every corner gets its own position (t, k, 0), so none can be shared and the vertex count
    // really reaches 66000.
    std::string obj;
    const int triangles = 22000; // 66000 distinct corners
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            obj += "v " + std::to_string(t) + " " + std::to_string(k) + " 0\n";
    // Indices in .obj start at 1: triangle 0 uses 1 2 3, and the last one, 21999, uses 65998 65999
    // 66000.
    for (int t = 0; t < triangles; ++t)
        obj += "f " + std::to_string(3 * t + 1) + " " + std::to_string(3 * t + 2) + " " + std::to_string(3 * t + 3) +
               "\n";
    scene::IAnimatedMesh* mesh = loadBytes("big.obj", obj);
    ASSERT_EQ(mesh->getMeshBufferCount(), 2u);
    // The three points of a triangle lie on one line, so it has no area, yet its indices must be
    // kept: 66000 in total.
    EXPECT_EQ(totalIndices(mesh), u32(3 * triangles));
    for (u32 i = 0; i < 2; ++i) {
        scene::IMeshBuffer* b = mesh->getMeshBuffer(i);
        EXPECT_LE(b->getVertexCount(), 65535u);
        // An ASSERT stops at the first bad index instead of printing thousands. Indices count from
        // the start of their own buffer, so the second buffer must begin again at 0.
        for (u32 k = 0; k < b->getIndexCount(); ++k)
            ASSERT_LT(b->getIndices()[k], b->getVertexCount());
    }
}

// Compares one buffer of each reader, order included: the same vertices in another order fail. A
// failed ASSERT leaves this function only, and the caller goes on with its next buffer.
void expectSameVertices(scene::IMeshBuffer* ours, scene::IMeshBuffer* engine)
{
    ASSERT_EQ(ours->getVertexCount(), engine->getVertexCount());
    // The counts must agree first, since memcmp below reads the same length from both index
    // arrays.
    ASSERT_EQ(ours->getIndexCount(), engine->getIndexCount());
    EXPECT_EQ(0, std::memcmp(ours->getIndices(), engine->getIndices(), ours->getIndexCount() * sizeof(u16)));
    const auto* a = static_cast<video::S3DVertex*>(ours->getVertices());
    const auto* b = static_cast<video::S3DVertex*>(engine->getVertices());
    for (u32 v = 0; v < ours->getVertexCount(); ++v) {
        // Positions, normals and texture coordinates get a small tolerance, because two number
        // parsers may round the same text differently. Colours are whole numbers and must match
        // exactly.
        ASSERT_TRUE(a[v].Pos.equals(b[v].Pos, 1e-5f)) << "vertex " << v;
        ASSERT_TRUE(a[v].Normal.equals(b[v].Normal, 1e-5f)) << "vertex " << v;
        ASSERT_TRUE(a[v].TCoords.getDistanceFrom(b[v].TCoords) < 1e-5f) << "vertex " << v;
        ASSERT_EQ(a[v].Color, b[v].Color) << "vertex " << v;
    }
    const video::SMaterial &m = ours->getMaterial(), &e = engine->getMaterial();
    EXPECT_EQ(m.DiffuseColor, e.DiffuseColor);
    EXPECT_EQ(m.AmbientColor, e.AmbientColor);
    EXPECT_EQ(m.SpecularColor, e.SpecularColor);
    EXPECT_EQ(m.Shininess, e.Shininess);
    EXPECT_EQ(m.MaterialType, e.MaterialType);
}

// Our models look as they did: every .obj of the default content and a file with materials give the same buffers,
// vertices, indices and materials as the engine's own reader gave (our own files are trusted for the comparison).
TEST_F(MeshFiles, OurModelsLoadAsTheEngineLoadedThem)
{
    // A second device without the checked loader, so that its getMesh reaches the engine's .obj
    // reader; the fixture's device would answer with ours.
    IrrlichtDevice* plain = createDevice(video::EDT_NULL, {64, 64});
    ASSERT_NE(plain, nullptr);
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(qvtest::sourceDir() / "Models"))
        if (e.path().extension() == ".obj")
            files.push_back(e.path());
    // Guards against an empty search, with which the loop below would have almost nothing to
    // compare and still pass.
    ASSERT_GE(files.size(), 12u);
    qvtest::writeFileBytes(folder / "two.mtl", twoMaterials);
    // Covers what the models may not: a quad and a triangle with different materials, used in the
    // reverse of their declared order, and corners with and without texture coordinates.
    qvtest::writeFileBytes(folder / "materials.obj", "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n"
                                                      "vt 0 0.25\nusemtl glass\nf 1/1 2/1 3/1 4/1\nusemtl red\n"
                                                      "f 3 2 1\n");
    files.push_back(folder / "materials.obj");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        scene::IAnimatedMesh* ours = load(file);
        scene::IAnimatedMesh* engine = plain->getSceneManager()->getMesh(file.c_str());
        // If the engine cannot read the file there is nothing to compare with, so this is checked
        // before its buffers are used.
        ASSERT_NE(engine, nullptr);
        ASSERT_FALSE(isPlaceholder(ours));
        ASSERT_EQ(ours->getMeshBufferCount(), engine->getMeshBufferCount());
        for (u32 i = 0; i < ours->getMeshBufferCount(); ++i)
            expectSameVertices(ours->getMeshBuffer(i), engine->getMeshBuffer(i));
        EXPECT_TRUE(ours->getBoundingBox().MinEdge.equals(engine->getBoundingBox().MinEdge, 1e-5f));
        EXPECT_TRUE(ours->getBoundingBox().MaxEdge.equals(engine->getBoundingBox().MaxEdge, 1e-5f));
    }
    // Dropped after the loop because the engine's meshes belong to this device's cache.
    plain->drop();
    EXPECT_EQ(log.text(), "");
}

// ---------------------------------------------------------------------------------------------------------------

struct DamagedObj {
    std::string what;
    std::string bytes;
    // The value either is for damage whose effect cannot be known beforehand: a flipped bit may
    // hit a comment or a digit and leave a valid file.
    enum { placeholder, loaded, either } outcome;
};

// Builds three kinds of damage: the base file cut short, the base file with one bit flipped, and
// small files written by hand that break one rule each. The last kind must give the placeholder;
// the other two may still load.
std::vector<DamagedObj> damagedObjs(const std::string& base)
{
    std::vector<DamagedObj> cases;
    for (int percent : {1, 5, 25, 50, 90})
        cases.push_back({"cut at " + std::to_string(percent) + "%", base.substr(0, base.size() * percent / 100),
                         DamagedObj::either});
    // A fixed seed and the raw generator output, which the standard defines, flip the same bits in
    // each run, so a failure can be repeated.
    std::mt19937 random(20261217);
    for (int flip = 0; flip < 20; ++flip) {
        std::string bytes = base;
        // Picks a bit of the whole file. Bit 19, for example, is bit 3 of byte 2, which is changed
        // by XOR with 8.
        const size_t bit = random() % (bytes.size() * 8);
        bytes[bit / 8] = char(bytes[bit / 8] ^ (1 << (bit % 8)));
        cases.push_back({"bit " + std::to_string(bit) + " flipped", bytes, DamagedObj::either});
    }
    // Three vertices, so that 1 to 3 and -1 to -3 are the valid indices for the faces appended to
    // it.
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // Indices are judged when the face is read: "f 1 2 3" after two vertices is refused although
    // the third follows. With three vertices, -4 points before the first. The huge negative index
    // is the lowest 64-bit value, which cannot be negated, and 1e999 is beyond the range of a
    // double.
    const std::pair<const char*, std::string> refused[] = {
        {"a huge index", tri + "f 1 2 99999999999999999999999\n"},
        {"an index past the vertices read", tri + "f 1 2 4\n"},
        {"an index to a vertex read later", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n"},
        {"a negative index past the first", tri + "f -1 -2 -4\n"},
        {"a huge negative index", tri + "f -1 -2 -9223372036854775808\n"},
        {"index zero", tri + "f 0 1 2\n"},
        {"a texture coordinate index past the read", tri + "vt 0 0\nf 1/1 2/2 3/1\n"},
        {"a normal index past the read", tri + "vn 0 0 1\nf 1//1 2//2 3//1\n"},
        {"a corner of four parts", tri + "f 1/1/1/1 2 3\n"},
        {"not a number", "v 0 0 x\n"},
        {"an infinite number", "v 1e999 0 0\n"},
        {"NaN", "v nan 0 0\n"},
        {"a face of two corners", tri + "f 1 2\n"},
        {"a face of 5000 corners", [&] {
             // Each corner is the valid index 1, so it is not a bad index that gets this face
             // refused.
             std::string face = tri + "f";
             for (int i = 0; i < 5000; ++i)
                 face += " 1";
             return face + "\n";
         }()},
        {"no faces", tri},
        {"one byte", "v"},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : refused)
        cases.push_back({what, bytes, DamagedObj::placeholder});
    return cases;
}

// Each damaged file gives the placeholder and one line naming it, or a loaded mesh when the damage is harmless, and
// neither crashes nor hangs (the load runs against the test thread's deadline).
TEST_F(MeshFiles, DamagedObjFilesGiveOneLineAndThePlaceholder)
{
    qvtest::writeFileBytes(folder / "hull.mtl", twoMaterials);
    // The two lines in front put material statements within reach of the cuts and bit flips, which
    // would otherwise hit model data only.
    const std::string base =
        "mtllib hull.mtl\nusemtl red\n" + qvtest::readFileBytes(qvtest::sourceDir() / "Models/hull_small.obj");
    int n = 0;
    for (const DamagedObj& c : damagedObjs(base)) {
        SCOPED_TRACE(c.what);
        log.clear();
        const std::string name = "damaged" + std::to_string(n++) + ".obj";
        scene::IAnimatedMesh* mesh = loadBytes(name, c.bytes);
        ASSERT_NE(mesh, nullptr);
        // A mesh that loads may still cost one line, for instance when a flipped bit in the mtllib
        // line names a library that does not exist.
        const bool placeholder = isPlaceholder(mesh);
        if (c.outcome != DamagedObj::either) {
            EXPECT_EQ(placeholder, c.outcome == DamagedObj::placeholder) << log.text();
        }
        if (placeholder) // an empty file is named by the file archive the program reads through, not again here
            EXPECT_EQ(linesNaming(name), c.bytes.empty() ? 0u : 1u) << log.text();
        else
            EXPECT_LE(linesNaming(name), 1u) << log.text();
    }
}

// A material library that cannot be read costs one line; the mesh loads with the default material, and a named
// pipe, a device or a folder never blocks the load.
TEST_F(MeshFiles, AnUnreadableMaterialLibraryGivesOneLineAndTheDefaultMaterial)
{
    // Opening a pipe for reading normally waits until someone opens it for writing, which nobody
    // does in this test; a loader that simply opened it would hang.
    ASSERT_EQ(mkfifo((folder / "pipe.mtl").c_str(), 0600), 0);
    fs::create_directory(folder / "folder.mtl");
    // One bad number spoils the library: the material red is named in it, but the model must still
    // get the default grey.
    qvtest::writeFileBytes(folder / "bad.mtl", "newmtl red\nKd 1 x 0\n");
    // A pipe, a device that can be read without end, a name that does not exist, a folder, and a
    // regular file with a bad number. All but the device lie beside the model.
    const char* libraries[] = {"pipe.mtl", "/dev/zero", "missing.mtl", "folder.mtl", "bad.mtl"};
    int n = 0;
    for (const char* library : libraries) {
        SCOPED_TRACE(library);
        log.clear();
        const std::string name = "library" + std::to_string(n++) + ".obj";
        scene::IAnimatedMesh* mesh =
            loadBytes(name, std::string("mtllib ") + library + "\nusemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(isPlaceholder(mesh));
        ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
        EXPECT_EQ(mesh->getMeshBuffer(0)->getMaterial().DiffuseColor, video::SColor(255, 204, 204, 204));
        // The model's "usemtl red" finds no material in any of these cases, and that must not add
        // a second line naming the model.
        EXPECT_EQ(linesNaming(name), 1u) << log.text();
        EXPECT_EQ(linesNaming(library), 1u) << log.text();
    }
}

// The bytes are a valid .obj, so the refusal must come from the file name's extension or its
// absence, not from the content. The answer is a placeholder and not null, because after a null
// the scene manager would try the engine's own readers.
TEST_F(MeshFiles, OtherFormatsAreRefused)
{
    for (const char* name : {"ship.3ds", "ship.x", "ship.b3d", "ship.mdl", "ship.ms3d", "ship.irrmesh", "ship.lwo",
                             "ship.dae", "ship.bsp", "ship.ply", "ship.stl", "ship"}) {
        SCOPED_TRACE(name);
        log.clear();
        scene::IAnimatedMesh* mesh = loadBytes(name, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        EXPECT_TRUE(isPlaceholder(mesh));
        ASSERT_EQ(linesNaming(name), 1u) << log.text();
        EXPECT_NE(log.text().find("mesh format not accepted"), std::string::npos);
    }
}

// ---------------------------------------------------------------------------------------------------------------

// A small valid .md2: 3 vertices, 1 triangle, 3 texture coordinates, two frames, no skins or GL commands.
struct Md2Fields {
    // Byte offsets. Up to offsetEnd they are the header's 17 fields of 4 bytes, 68 bytes in all;
    // texcoords, triangles and frames are where tinyMd2 puts its data. Three texture coordinates
    // of 4 bytes end at 80, and one triangle of 12 bytes ends at 92.
    enum : size_t {
        magic = 0, version = 4, skinWidth = 8, skinHeight = 12, frameSize = 16, numSkins = 20, numVertices = 24,
        numTexcoords = 28, numTriangles = 32, numGlCommands = 36, numFrames = 40, offsetSkins = 44,
        offsetTexcoords = 48, offsetTriangles = 52, offsetFrames = 56, offsetGlCommands = 60, offsetEnd = 64,
        texcoords = 68, triangles = 80, frames = 92
    };
};

// Copies bytes because the offset need not be aligned for an int. The caller must leave 4 bytes
// from `at` to the end of the string.
void put32(std::string& bytes, size_t at, int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
void putFloat(std::string& bytes, size_t at, float value) { std::memcpy(bytes.data() + at, &value, 4); }

// Builds the file in the order header, texture coordinates, triangle, frames, using the offsets of
// Md2Fields, so the damage tests can address a field by name.
std::string tinyMd2()
{
    // A frame is 40 bytes of scale, translation and name plus 4 bytes per vertex: 40 + 4 * 3 = 52.
    // Two frames after offset 92 make a file of 196 bytes.
    const int frames = 2, frameSize = 40 + 4 * 3;
    // The zero fill already supplies what is not written below: the translations and the ends of
    // the frame names.
    std::string b(Md2Fields::frames + frames * frameSize, '\0');
    // The letters are placed lowest byte first, so on a little-endian machine the file begins with
    // IDP2. Empty sections still need offsets inside the file: the skins share that of the texture
    // coordinates, and the GL commands point to the end.
    const int32_t header[17] = {'I' | 'D' << 8 | 'P' << 16 | '2' << 24, 8, 64, 64, frameSize, 0, 3, 3, 1, 0, frames,
                                Md2Fields::texcoords, Md2Fields::texcoords, Md2Fields::triangles, Md2Fields::frames,
                                int32_t(b.size()), int32_t(b.size())};
    std::memcpy(b.data(), header, sizeof header);
    // Texture coordinates are in pixels of the 64 x 64 skin, so 63 is the last column or row.
    const int16_t st[6] = {0, 0, 63, 0, 0, 63};
    std::memcpy(b.data() + Md2Fields::texcoords, st, sizeof st);
    // Three vertex indices followed by three texture coordinate indices.
    const uint16_t triangle[6] = {0, 1, 2, 0, 1, 2};
    std::memcpy(b.data() + Md2Fields::triangles, triangle, sizeof triangle);
    for (int f = 0; f < frames; ++f) {
        const size_t at = Md2Fields::frames + size_t(f) * frameSize;
        for (int k = 0; k < 3; ++k)
            putFloat(b, at + 4 * k, 0.1f); // scale; the translation stays 0
        std::memcpy(b.data() + at + 24, f ? "walk2" : "walk1", 5);
        // Each vertex is three packed coordinates and a normal index, 5 for all three. With the
        // scale of 0.1, the packed 10 becomes 1.0.
        const unsigned char vertices[12] = {0, 0, 0, 5, 10, 0, 0, 5, 0, 10, 0, 5};
        std::memcpy(b.data() + at + 40, vertices, sizeof vertices);
    }
    return b;
}

TEST_F(MeshFiles, AValidMd2LoadsThroughTheEnginesReader)
{
    const std::string bytes = tinyMd2();
    // checkMd2 answers with the reason for a refusal, so an empty string means the file is
    // accepted.
    EXPECT_EQ(checkMd2(bytes), "");
    scene::IAnimatedMesh* mesh = loadBytes("tiny.md2", bytes);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(isPlaceholder(mesh));
    // The type shows that the mesh came from the engine's .md2 reader.
    EXPECT_EQ(mesh->getMeshType(), scene::EAMT_MD2);
    EXPECT_EQ(mesh->getFrameCount(), 2u << 2); // the engine counts four steps to a key frame
    ASSERT_EQ(mesh->getMeshBufferCount(), 1u);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getVertexCount(), 3u);
    EXPECT_EQ(log.text(), "");
}

// Starts from the valid file and spoils one value at a time, so a refusal can be put down to that
// value. Each result is checked twice, by checkMd2 alone and through the loader.
TEST_F(MeshFiles, DamagedMd2FilesAreRefused)
{
    struct Damage {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Values that wrap: a frame offset of 0x7ffffff0 plus 104 bytes of frames exceeds a signed
    // 32-bit number. At the triangle, a 32-bit 3 sets the first vertex index to 3, where 0 to 2
    // are valid. Eight bytes on, 7 << 16 leaves the fifth index at 0 and sets the sixth, a texture
    // coordinate, to 7.
    const Damage damages[] = {
        {"magic", Md2Fields::magic, 0x12345678},
        {"version", Md2Fields::version, 7},
        {"no vertices", Md2Fields::numVertices, 0},
        {"a huge vertex count", Md2Fields::numVertices, 0x7fffffff},
        {"a negative triangle count", Md2Fields::numTriangles, -1},
        {"no frames", Md2Fields::numFrames, 0},
        {"a huge frame count", Md2Fields::numFrames, 1000000},
        {"a frame size beyond its vertices", Md2Fields::frameSize, 40000},
        {"a huge texture coordinate count", Md2Fields::numTexcoords, 100000},
        {"a skin width of 0", Md2Fields::skinWidth, 0},
        {"frames past the end", Md2Fields::offsetFrames, 1000},
        {"triangles before the header ends", Md2Fields::offsetTriangles, 4},
        {"a negative texture coordinate offset", Md2Fields::offsetTexcoords, -80},
        {"an offset that wraps", Md2Fields::offsetFrames, 0x7ffffff0},
        {"GL commands past the end", Md2Fields::numGlCommands, 100},
        {"a vertex index out of range", Md2Fields::triangles, 3},
        {"a texture coordinate index out of range", Md2Fields::triangles + 8, 7 << 16},
        {"a normal index past the table", Md2Fields::frames + 40 + 3, 200},
        {"a scale that is not a number", Md2Fields::frames, 0x7fc00000},
    };
    int n = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        log.clear();
        std::string bytes = tinyMd2();
        // The normal index is a single byte. Writing 32 bits there would also change the next
        // vertex, and the case would no longer test one value.
        if (d.at == Md2Fields::frames + 40 + 3)
            bytes[d.at] = char(d.value);
        else
            put32(bytes, d.at, d.value);
        EXPECT_NE(checkMd2(bytes), "");
        const std::string name = "damaged" + std::to_string(n++) + ".md2";
        EXPECT_TRUE(isPlaceholder(loadBytes(name, bytes)));
        EXPECT_EQ(linesNaming(name), 1u) << log.text();
    }
    // 67 is one byte short of the 68-byte header, half of 196 is 98 and ends inside the first
    // frame, and the last cut lacks one byte of the final vertex.
    for (size_t cut : {size_t(0), size_t(1), size_t(40), size_t(67), tinyMd2().size() / 2, tinyMd2().size() - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const std::string name = "cut" + std::to_string(cut) + ".md2";
        EXPECT_TRUE(isPlaceholder(loadBytes(name, tinyMd2().substr(0, cut))));
        EXPECT_EQ(linesNaming(name), cut == 0 ? 0u : 1u) << log.text(); // the file archive names an empty file
    }
}

// ---------------------------------------------------------------------------------------------------------------

// The engine's sample media (libirrlicht-doc), gzipped; the models read from a copy unpacked into `folder`.
const fs::path engineMedia = "/usr/share/doc/libirrlicht-dev/media";

// Returns an empty string if the file cannot be opened. gzread hands data that is not compressed
// through unchanged.
std::string gunzip(const fs::path& path)
{
    std::string bytes;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in)
        return bytes;
    char chunk[65536];
    int got = 0;
    // gzread gives 0 at the end and a negative number on an error; both end the loop, and what was
    // read so far is returned. The size check stops unpacking once 64 MiB are held.
    while ((got = gzread(in, chunk, sizeof chunk)) > 0 && bytes.size() < (size_t(64) << 20))
        bytes.append(chunk, size_t(got));
    gzclose(in);
    return bytes;
}

// Runs real models through the loader, but only where the media folder is installed; elsewhere the
// test is skipped, not failed.
TEST_F(MeshFiles, TheEngineSampleModelsLoadOrAreRefused)
{
    if (!fs::is_directory(engineMedia))
        GTEST_SKIP() << engineMedia << " is missing (libirrlicht-doc)";
    for (const char* name : {"faerie.md2", "sydney.md2", "gun.md2"}) {
        SCOPED_TRACE(name);
        const std::string bytes = gunzip(engineMedia / (std::string(name) + ".gz"));
        // Stops if the sample could not be unpacked, so that a missing file is not taken for a
        // refused model.
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(checkMd2(bytes), "");
        scene::IAnimatedMesh* mesh = loadBytes(name, bytes);
        ASSERT_NE(mesh, nullptr);
        EXPECT_FALSE(isPlaceholder(mesh));
        EXPECT_EQ(mesh->getMeshType(), scene::EAMT_MD2);
        EXPECT_GT(mesh->getMeshBuffer(0)->getVertexCount(), 0u);
    }
    // Irrlicht has readers of its own for these formats, so a placeholder shows that the checked
    // loader answered before them.
    for (const char* name : {"earth.x", "ninja.b3d", "room.3ds", "yodan.mdl"}) {
        SCOPED_TRACE(name);
        // Clears what earlier loads logged, since the message is searched for in the whole
        // captured text.
        log.clear();
        scene::IAnimatedMesh* mesh = loadBytes(name, gunzip(engineMedia / (std::string(name) + ".gz")));
        EXPECT_TRUE(isPlaceholder(mesh));
        EXPECT_EQ(linesNaming(name), 1u) << log.text();
        EXPECT_NE(log.text().find("mesh format not accepted"), std::string::npos);
    }
}

}
