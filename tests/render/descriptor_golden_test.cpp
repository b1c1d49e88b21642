// The material and model files read into the registry's tables, compared line by line with the tables written
// out by hand in tests/render/golden/*.expected. A changed loader shows as the lines that differ.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "foundation/text_convert.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/render_state.h"
#include "render/resources/internal/descriptor_loaders.h"
#include "tests/render/render_fixture.h"
#include "tests/support/log_capture.h"

using namespace irr;

namespace {

// A file that cannot be opened gives an empty string rather than a failure here. An expected table
// that is missing therefore shows up later, as rows compared with "(none)".
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The attribute has the compiler check the arguments against the pattern as it does for printf,
// which is why callers pass c_str() and cast floats to double. The result is cut without notice at
// 511 characters, so a row that grows past that loses its tail.
__attribute__((format(printf, 1, 2))) std::string format(const char* pattern, ...)
{
    char line[512];
    va_list values;
    va_start(values, pattern);
    std::vsnprintf(line, sizeof line, pattern, values);
    va_end(values);
    return line;
}

// Types outside these four all print as "other", so a change from one of those to another does not
// show in the table.
const char* typeName(video::E_MATERIAL_TYPE type)
{
    switch (type) {
    case video::EMT_SOLID: return "Solid";
    case video::EMT_TRANSPARENT_ALPHA_CHANNEL: return "Alpha";
    case video::EMT_TRANSPARENT_ADD_COLOR: return "Add";
    case video::EMT_LIGHTMAP_ADD: return "Lightmap";
    default: return "other";
    }
}

// The null test comes first, so an empty layer reads "none" even if no error texture was loaded.
// The error texture is known by its pointer, since a loader that falls back on it shares that one
// object.
std::string textureName(const video::ITexture* texture)
{
    if (!texture)
        return "none";
    if (texture == renderState.resources.errorTexture)
        return "error";
    return texture->getName().getPath().c_str();
}

// Two columns are derived: zignore is 1 when the depth test is ECFN_NEVER, and clamp looks only at
// the U direction of layer 0.
std::string materialLine(const std::wstring& name, const video::SMaterial& m)
{
    std::string line = format("%s %s light=%d zwrite=%d smooth=%d cull=%d normalize=%d zignore=%d clamp=%d",
        toNarrow(name).c_str(), typeName(m.MaterialType), m.Lighting, m.ZWriteEnable, m.GouraudShading,
        m.BackfaceCulling, m.NormalizeNormals, int(m.ZBuffer == video::ECFN_NEVER),
        int(m.TextureLayer[0].TextureWrapU == video::ETC_CLAMP_TO_EDGE));
    // A second call gets a fresh 512-byte buffer. Colours print as alpha, red, green, blue in hex,
    // so opaque red is FFFF0000.
    line += format(" shine=%g ambient=%08X diffuse=%08X specular=%08X vals=%g,%g", double(m.Shininess), m.AmbientColor.color,
        m.DiffuseColor.color, m.SpecularColor.color, double(m.MaterialTypeParam), double(m.MaterialTypeParam2));
    for (u32 layer = 0; layer < 4; ++layer)
        line += " t" + std::to_string(layer) + "=" + textureName(m.getTexture(layer));
    return line;
}

// A model without a mesh, or with the shared error mesh, gets a short row, because the columns
// below need a real mesh. The material columns describe only the first buffer of the mesh's first
// frame.
std::string modelLine(const std::wstring& name, const ModelRef& model)
{
    scene::IAnimatedMesh* mesh = model.getMesh();
    if (!mesh)
        return toNarrow(name) + " no mesh";
    if (mesh == renderState.resources.errorModel.getMesh())
        return toNarrow(name) + " error mesh";
    const core::aabbox3df box = mesh->getBoundingBox();
    const scene::IMeshBuffer* buffer = mesh->getMesh(0)->getMeshBuffer(0);
    std::string lod = "none";
    for (const auto& [other, ref] : renderState.resources.models.all())
        if (ref.get() == model.lodModel)
            lod = format("%s@%g", toNarrow(other).c_str(), double(model.lodDistance));
    return format("%s box=(%.3f,%.3f,%.3f)-(%.3f,%.3f,%.3f) material=%s light=%d fake=%d lod=%s fire=%zu impact=%zu "
                  "sources=%zu",
        toNarrow(name).c_str(), double(box.MinEdge.X), double(box.MinEdge.Y), double(box.MinEdge.Z),
        double(box.MaxEdge.X), double(box.MaxEdge.Y), double(box.MaxEdge.Z),
        typeName(buffer->getMaterial().MaterialType), buffer->getMaterial().Lighting, model.fakeRotation, lod.c_str(),
        model.firingPoints.size(), model.impactRegions.size(),
        model.particleSystem ? model.particleSystem->sources.size() : size_t(0));
}

class DescriptorGolden : public qvtest::RenderTest {
protected:
    // The base fixture goes first, as the device used below comes from it. The inputs are copied
    // into the test's own data, where the loaders find them by relative path.
    void SetUp() override
    {
        RenderTest::SetUp();
        loadGraphicsResources(); // the error resources the loaders fall back on
        write("Materials/materials.txt", golden("materials.txt"));
        write("Models/models.txt", golden("models.txt"));
        write("Models/tri.obj", golden("tri.obj"));
        // Only the image's name reaches the table, so its pixels are left unset.
        video::IImage* dot = device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
        ASSERT_TRUE(device->getVideoDriver()->writeImageToFile(dot, "Materials/dot.png"));
        dot->drop();
    }
    static std::string golden(const std::string& name)
    {
        return readText(std::string(QV_RENDER_GOLDEN_DIR) + "/" + name);
    }
    // Line by line, so that a failure names the first line that differs and what it became.
    static void expectTable(const std::string& expectedFile, const std::vector<std::string>& table)
    {
        std::istringstream lines(golden(expectedFile));
        std::vector<std::string> wanted;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.rfind("//", 0) != 0)
                wanted.push_back(line);
        // Running to the longer of the two makes both missing and extra rows fail: with three
        // wanted and two produced, the third is compared with "(none)". The number reported counts
        // compared rows, so blank and // lines in the expected file are not in it.
        for (size_t i = 0; i < std::max(wanted.size(), table.size()); ++i)
            EXPECT_EQ(i < table.size() ? table[i] : "(none)", i < wanted.size() ? wanted[i] : "(none)")
                << expectedFile << " line " << i + 1;
    }
};

TEST_F(DescriptorGolden, MaterialsAndModelsGiveTheirTables)
{
    // The capture has to exist before the loaders run, as their messages are checked at the end.
    qvtest::LogCapture log;
    // Materials load before models, because model descriptors refer to them by name.
    loadMaterialDescriptors("Materials/materials.txt");
    loadModelDescriptors("Models/models.txt");
    std::vector<std::string> materials, models;
    for (const auto& [name, material] : renderState.resources.materials.all())
        materials.push_back(materialLine(name, *material));
    // The prefix test also drops any model in models.txt whose name starts with "sphere", so such
    // a name would never be compared.
    for (const auto& [name, model] : renderState.resources.models.all())
        if (name.rfind(L"sphere", 0) != 0 && name != L"planet") // the built-in spheres
            models.push_back(modelLine(name, *model));
    expectTable("materials.expected", materials);
    expectTable("models.expected", models);
    // Each message is searched for anywhere in the log, so neither their order nor additional
    // messages matter. The numbers in brackets are lines of the golden input files: inserting a
    // line there shifts those that follow.
    for (const char* line : {"materials.txt(32) error M030: Bad color '1234567'",
                             "materials.txt(33) error M006: Unrecognized Key 'Colour'",
                             "materials.txt(34) error M003: Duplicate Material 'plain'",
                             "models.txt(18) error Md004: Model file doesn't exist",
                             "models.txt(19) warning Md010: Material 'nothing' not loaded",
                             "Bad firing point: Firing lines need a start vector, end vector, direction vector, and "
                             "max-degrees-from angle\n \"line, 0, 0, 0\"",
                             "models.txt(34) error MPS001: Unrecognized key \"Velocity\"",
                             "models.txt(36) warning Md016: Only one particle system supported for the moment",
                             "models.txt(37) error Md013: Invalid key \"ParticleStreamer\"",
                             "models.txt(38) error Md012: Invalid Line",
                             "models.txt(42) error Md051: LOD Distance '1.000000' exceeds bounds (0,1)",
                             "models.txt(43) error Md051: LOD Distance '0.000000' exceeds bounds (0,1)",
                             "models.txt(45) error Md003: Duplicate Model 'tri'",
                             "models.txt(46) error Md005: No model prepared",
                             "Attempted to apply a second material, with only one sub-mesh\n Mesh: \"two_materials\""})
        EXPECT_NE(log.text().find(line), std::string::npos) << line << "\n" << log.text();
}

} // namespace
